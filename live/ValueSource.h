#pragma once

#include "design/DesignFile.h"
#include "live/LinkStatus.h"
#include "live/LiveEvent.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

// How a source sees one of its indicators now.
struct TSourceState {
    TValueQuality Quality = TValueQuality::Offline;
    std::optional<double> Last;  // the last good value
    QString Reason;              // why not good, in Russian
};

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

    // The rest have defaults, so that a source need only say what it knows.

    // The indicator's state as the source keeps it; none: not one of its indicators, or not kept.
    virtual std::optional<TSourceState> State(const QString& Id) const
    {
        (void)Id;
        return std::nullopt;
    }
    // The panel's design changed while running: follow its indicators from now on, keeping the
    // link. False with a Russian reason (the old ones are followed still); a source that cannot
    // follow a change says so and is made anew.
    virtual bool Rebind(const std::vector<TIndicatorDesign>& Designs, QString& Error)
    {
        (void)Designs;
        Error.clear();
        return false;
    }
    // Connection attempts since Start; when the next one is due (LiveNowMs()), 0 while connected,
    // trying, or never.
    virtual int Attempts() const { return 0; }
    virtual qint64 NextAttemptMs() const { return 0; }
    // At the end of a run, why the source failed it, in Russian (never reached, refused); empty
    // when it did its work. A run with any failure exits 3.
    virtual QString Failure() const
    {
        if (!Running() || Reached())
            return QString();
        return QStringLiteral("Источник %1 так и не стал доступен за время работы.").arg(Name());
    }

    TLiveEventHandler OnEvent;
    std::function<void(const TLinkStatus&)> OnStatus;
    std::function<void(const QString&)> OnNotice;  // Russian, for the status line
    std::function<void()> OnFinished;              // a recording came to its end
};
