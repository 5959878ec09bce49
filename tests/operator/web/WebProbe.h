#pragma once

#include "operator/web/RectMessage.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QUrl>

#include <functional>
#include <memory>

class QTcpSocket;
class QWebSocket;

// Runs the event loop until Done holds or Ms pass; Done's last answer.
bool WaitUntil(const std::function<bool()>& Done, int Ms = 10'000);

struct THttpAnswer {
    int Status = 0;  // 0: no answer
    QByteArray Headers;
    QByteArray Body;
    QByteArray Header(const QByteArray& Name) const;
};

// Sends Raw to 127.0.0.1:Port and reads the answer until the server closes.
THttpAnswer Exchange(quint16 Port, const QByteArray& Raw, int Ms = 10'000);
// A GET (or another method) of Target with the given extra header lines.
QByteArray RequestHead(const QByteArray& Target, const QByteArray& Extra = {}, const QByteArray& Method = "GET");

// A WebSocket upgrade's head for Target, with extra header lines.
QByteArray UpgradeHead(quint16 Port, const QByteArray& Target, const QByteArray& Extra = {});

// A page as the tests see it: a WebSocket whose rectangles are drawn into a copy of the panel.
class TPageProbe {
public:
    explicit TPageProbe(const QUrl& Url);
    ~TPageProbe();

    bool Connected() const;
    QWebSocket& Socket() { return *FSocket; }
    const QList<TRectMessage>& Messages() const { return FMessages; }
    const QImage& Picture() const { return FPicture; }
    quint32 DrawnGeneration() const { return FDrawn; }
    bool Faulty() const { return FFaulty; }

private:
    void Take(const QByteArray& Bytes);

    std::unique_ptr<QWebSocket> FSocket;
    QList<TRectMessage> FMessages;
    QImage FPicture;
    quint32 FDrawn = 0;
    bool FFaulty = false;  // a message that was not a sound rectangle of the panel
};
