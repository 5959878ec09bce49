#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QString>

#include <chrono>
#include <optional>

struct TWebViewOptions {
    QHostAddress Address = QHostAddress(QHostAddress::LocalHost);
    quint16 Port = 0;                                  // 0: any free port (the tests)
    QByteArray Token;                                  // empty: none asked, loopback only
    QByteArray AckKey;                                 // empty: no acknowledging from a page
    int MaxConnections = 64;                           // HTTP requests being read or answered at once
    int MaxPages = 64;                                 // live pages (WebSockets) at once
    std::chrono::milliseconds RequestTimeout{10'000};  // to send a request head, or to take a reply
    std::chrono::milliseconds StallTimeout{30'000};    // a page that takes nothing for this long is dropped
    std::chrono::milliseconds UpdateInterval{100};     // at most one update per page per interval
};

// "--http ADDR:PORT": the address is 127.0.0.1 when left out ("8080" or ":8080"); an IPv6
// address goes in brackets ("[::1]:8080"). False with a Russian reason naming the option.
bool ParseHttpListen(const QString& Text, QHostAddress& Address, quint16& Port, QString& Error);

// The options from --http, --token (nullopt: not given) and the SCOPEBENCH_PANEL_TOKEN variable's
// value, the option first. An address other than loopback needs a key. False: the program exits 2.
bool WebViewOptionsFrom(const QString& Http, const std::optional<QString>& TokenOption, const QByteArray& TokenVariable,
                        TWebViewOptions& Options, QString& Error);
