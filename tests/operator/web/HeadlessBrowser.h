#pragma once

#include <QImage>
#include <QJsonObject>
#include <QProcess>
#include <QSize>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

#include <map>
#include <memory>

class QWebSocket;

// Debian's chromium, headless, with one page, driven over its DevTools WebSocket on 127.0.0.1.
// Every wait is bounded; the browser is closed (killed if it will not close) on destruction.
class THeadlessBrowser {
public:
    // The program, or empty when chromium is not installed.
    static QString Program();

    THeadlessBrowser();
    ~THeadlessBrowser();

    // Starts the browser on Url with a window of Size at one device pixel per CSS pixel.
    bool Open(const QUrl& Url, QSize Size, QString& Error);
    // A JavaScript expression's value as text; empty on failure.
    QString Evaluate(const QString& Expression);
    // The page's pixels inside Clip, as PNG decoded.
    QImage Screenshot(const QRect& Clip);
    // A DevTools command to the page (input events and the like); its reply.
    QJsonObject Command(const QString& Method, const QJsonObject& Params) { return Call(Method, Params, true); }
    // What the browser said on its way, for a failure's message.
    QString Log();

private:
    QJsonObject Call(const QString& Method, const QJsonObject& Params, bool InPage, int Ms = 20'000);
    bool AttachToPage(const QUrl& Url, QString& Error);

    QTemporaryDir FProfile;
    QProcess FProcess;
    std::unique_ptr<QWebSocket> FDevTools;
    std::map<int, QJsonObject> FReplies;
    int FNextId = 1;
    QString FSession;
};
