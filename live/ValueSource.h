#pragma once

#include "live/LinkStatus.h"
#include "live/LiveEvent.h"

#include <QString>

#include <functional>

// Where indicator values come from: a broker, a device, a recording. Once started, a source hands
// its events and its link's statuses to the UI thread through the handlers, in the order they
// happened, until it is stopped. A network or file thread behind it never touches the panel.
class TValueSource {
public:
    virtual ~TValueSource() = default;

    // What the source is called in messages and in its link alarm: "host:port" of a broker or a
    // device, the file name of a recording.
    virtual QString Name() const = 0;
    // False with a Russian reason, and nothing started.
    virtual bool Start(QString& Error) = 0;
    // No handler is called after it returns.
    virtual void Stop() = 0;
    virtual bool Running() const = 0;
    // The link came up at least once since Start (a recording: it could be read).
    virtual bool Reached() const = 0;

    TLiveEventHandler OnEvent;
    std::function<void(const TLinkStatus&)> OnStatus;
    std::function<void(const QString&)> OnNotice;  // Russian, for the status line
    std::function<void()> OnFinished;              // a recording came to its end
};
