#pragma once

#include "live/LiveBinding.h"
#include "live/LiveEvent.h"
#include "live/PaintThrottle.h"

#include <QHash>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class TPanel;
class TRecordingWriter;

// Drives a panel's indicators from live or replayed events. Every value goes through the
// indicator's filter at once (the filter counts values), but the filtered value is shown at most
// once per throttle interval per indicator: under a flood the latest value wins the paint and
// nothing waits but one value per indicator. Qualities go to the panel's look, and every event
// with a row goes to the recording, if there is one.
class TPanelDriver {
public:
    explicit TPanelDriver(TPanel& Panel, int IntervalMs = 16);
    TPanelDriver(const TPanelDriver&) = delete;
    TPanelDriver& operator=(const TPanelDriver&) = delete;

    // The panel's indicators that have a source, in painting order.
    std::vector<TLiveBinding> Bindings() const;
    // Drives every indicator on the panel from now on, with a source or not: for a caller that
    // plays a recording's rows to a design (the check program).
    void DriveAll();
    // Every bound indicator offline: how they stand before a link or a recording first speaks.
    // Until then they are drawn as designed.
    void SetOffline();

    // The indicator's filtered value when the event's value was taken (painted now or later);
    // none for a quality alone, a value the filter kept out, or an indicator with no source.
    std::optional<long double> Apply(const TLiveEvent& Event);
    // Shows every value still waiting for its paint: before a snapshot or the end.
    void PaintPending();
    // Rows from now on go to Writer (null: none); the writer must outlive its use here.
    void SetRecording(TRecordingWriter* Writer) { FRecording = Writer; }

    // None for an indicator with no source: it is drawn as designed.
    std::optional<TValueQuality> Quality(const QString& Id) const;
    int NotGood() const;  // bound indicators whose quality is not good
    int Waiting() const { return int(FWaiting.size()); }

    // Told each time an indicator's value has been painted: the composed picture holds it now.
    std::function<void(const QString& Id)> OnShown;

private:
    void Paint(const QString& Id);
    // Every value waiting, composed once, when that paints fewer indicators than one at a time.
    bool PaintAtOnce();
    void SetQuality(const QString& Id, TValueQuality Quality);

    TPanel& FPanel;
    TPaintThrottle FThrottle;
    QHash<QString, long double> FWaiting;  // the filtered value each indicator is yet to show
    QHash<QString, TValueQuality> FQuality;
    TRecordingWriter* FRecording = nullptr;
};
