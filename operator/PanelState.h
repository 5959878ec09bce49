#pragma once

#include "operator/web/FrameSource.h"

class TAlarmBoard;
class TPanel;
class TPanelDriver;

// A live panel as the browser view serves it: the composed picture, and each indicator's id,
// value, quality (null for one with no source) and zone (null off the scale, with no control,
// or while the quality is not good), and the alarms listed and shelved (always a list, empty with
// no board), each with what the page's list and frames show.
class TPanelFrameSource : public TFrameSource {
public:
    TPanelFrameSource(const TPanel& Panel, const TPanelDriver& Driver, TAlarmBoard* Alarms = nullptr)
        : FPanel(Panel),
          FDriver(Driver),
          FAlarms(Alarms)
    {}
    QImage Frame() const override;
    QByteArray StateJson() const override;
    // The journal names the user the request claims beside Peer: a name is only a claim.
    TActReply Act(const TAlarmAction& Action, const QString& Peer) const override;

private:
    const TPanel& FPanel;
    const TPanelDriver& FDriver;
    TAlarmBoard* FAlarms;
};
