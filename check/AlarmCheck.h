#pragma once

#include "alarms/AlarmBoard.h"
#include "alarms/AlarmJournal.h"
#include "check/CheckOptions.h"
#include "live/recording/RecordingFormat.h"
#include "panel/Panel.h"

#include <QTextStream>

#include <memory>
#include <set>
#include <utility>

// The alarms a recording raises, decided by the live panel's own alarm code on the recording's
// time_ms, journalled as the panel would (no acknowledgements), and the alarm expectations.
class TAlarmCheck {
public:
    // Nothing is done when no alarm option was given. False with a Russian reason when the journal
    // cannot be written.
    bool Open(const TCheckOptions& O, const TScopeDesign& Design, QString& Error);
    // A recording's row after Panel took it.
    void Row(const TRecordingRow& Row, const TPanel& Panel);
    // False with a Russian reason when writing the journal failed.
    bool Close(QString& Error);
    // Each --expect-alarm and --expect-no-alarm; the number that failed, each named in Err.
    std::size_t CheckExpectations(const TCheckOptions& O, QTextStream& Out, QTextStream& Err) const;

private:
    std::unique_ptr<TAlarmBoard> FBoard;
    TAlarmJournal FJournal;
    std::set<std::pair<QString, QString>> FRaised;  // id and zone of every raise and change
};
