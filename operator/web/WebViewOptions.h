#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QString>

#include <chrono>
#include <optional>

struct TWebViewOptions {
    QHostAddress Address = QHostAddress(QHostAddress::LocalHost);
    quint16 Port = 0;       // 0: any free port (the tests)
    QByteArray Token;       // empty: none asked, loopback only
    QByteArray AckKey;      // empty: no acknowledging from a page
    int MaxAnswering = 64;  // replies being taken at once; a new one drops the reader idle the longest
    int MaxPages = 64;      // live pages (WebSockets) at once
    // Requests whose head is still coming in: past MaxConnections a new one drops the oldest of
    // them that has had HeadGrace to send it, past MaxHeads the oldest whatever its age.
    int MaxConnections = 64;
    int MaxHeads = 512;
    std::chrono::milliseconds HeadGrace{250};
    std::chrono::milliseconds RequestTimeout{5'000};  // to send the whole request head
    std::chrono::milliseconds ReplyTimeout{10'000};   // a reply the reader takes none of for this long is reset
    std::chrono::milliseconds StallTimeout{30'000};   // a page that has not read an update for this long is dropped
    std::chrono::milliseconds IdlePing{10'000};       // a page sent nothing for this long is pinged
    std::chrono::milliseconds UpdateInterval{100};    // at most one update per page per interval
    // Encoded snapshots held for their readers, all versions together; past it the readers of the
    // oldest go (docs/web.md).
    qint64 SnapshotBudget = 64 * 1024 * 1024;
    // Updates written to pages and not yet taken by the network, all pages together; past it the
    // page that has left an update unread the longest goes.
    qint64 PageBudget = 64 * 1024 * 1024;
};

// The shortest key an address other than loopback accepts.
constexpr int MinOpenTokenLength = 16;

// "--http ADDR:PORT": the address is 127.0.0.1 when left out ("8080" or ":8080"); an IPv6
// address goes in brackets ("[::1]:8080"). False with a Russian reason naming the option.
bool ParseHttpListen(const QString& Text, QHostAddress& Address, quint16& Port, QString& Error);

// The options from --http, --token (nullopt: not given) and the SCOPEBENCH_PANEL_TOKEN variable's
// value, the option first. An address other than loopback needs a key of at least
// MinOpenTokenLength characters. False: the program exits 2.
bool WebViewOptionsFrom(const QString& Http, const std::optional<QString>& TokenOption, const QByteArray& TokenVariable,
                        TWebViewOptions& Options, QString& Error);

// The page's address as a browser opens it: the listening address with the port, or on all
// addresses this host's name (HostName), which a browser elsewhere can reach. The key is never
// part of it.
QString PageAddress(const QHostAddress& Address, quint16 Port, const QString& HostName);
