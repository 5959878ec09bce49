#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

struct TAlarmAction;

// How an alarm act went: 200, or the status and a Russian reason (404 an unknown id, 400 refused).
struct TActReply {
    int Status = 200;
    QString Reason;
};

// What the browser view serves: the composed panel and its indicators' state. The server calls
// these on the thread it lives on (the UI thread); the owner tells it of changes through
// TWebViewServer::FrameChanged.
class TFrameSource {
public:
    virtual ~TFrameSource() = default;
    // The whole composed picture, RGB888 (another format is converted).
    virtual QImage Frame() const = 0;
    // Each indicator's id, value, quality and zone: a JSON document, served as it is.
    virtual QByteArray StateJson() const = 0;
    // An acknowledgement or a shelving the page asked for, from Peer ("браузер 127.0.0.1"), once
    // its key was checked. A source with no alarms has none to act on.
    virtual TActReply Act(const TAlarmAction&, const QString&) const
    {
        return {404, QStringLiteral("Нет такой аварии: у этой панели аварий нет.")};
    }
};
