#pragma once

#include <QByteArray>
#include <QImage>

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
};
