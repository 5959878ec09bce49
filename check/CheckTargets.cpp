/*
 * Checks a run's options against the loaded design and picks the signal text for each indicator.
 * ResolveCheckTargets runs its checks in a fixed order: per-indicator --signal ids, the replay
 * rules, --expect ids, then the alarm options. It stops at the first refusal and leaves a Russian
 * reason in Error. Texts is rebuilt only when every check passes, with one entry per design
 * indicator in design order.
 */
#include "check/CheckTargets.h"

#include <algorithm>

namespace {

bool HasIndicator(const TScopeDesign& Design, const QString& Id)
{
    return std::any_of(Design.Indicators.begin(), Design.Indicators.end(),
                       [&](const TIndicatorDesign& D) { return D.Id == Id; });
}

// Builds the shared refusal for an unknown indicator from four parts: the option, the text the
// user gave, the id taken from that text and the design file.
QString NoSuchId(const QString& Option, const QString& Text, const QString& Id, const QString& DesignFile)
{
    return QStringLiteral("Параметр %1: «%2» — индикатора «%3» нет в проекте «%4».").arg(Option, Text, Id, DesignFile);
}

bool CheckExpectationIds(const TCheckOptions& O, const TScopeDesign& Design, QString& Error)
{
    for (const TExpectation& E : O.Expectations) {
        // An expectation without an id is accepted only when the design has at most one indicator,
        // because the later lookup falls back to the first indicator.
        if (E.Id.isEmpty() && Design.Indicators.size() > 1) {
            Error = QStringLiteral("Параметр --expect: «%1» — в проекте «%2» несколько индикаторов; "
                                   "укажите какой: ID:ЗНАЧЕНИЕ=ЗОНА.")
                        .arg(E.Text, O.Design);
            return false;
        }
        if (!E.Id.isEmpty() && !HasIndicator(Design, E.Id)) {
            Error = NoSuchId(QStringLiteral("--expect"), E.Text, E.Id, O.Design);
            return false;
        }
    }
    return true;
}

bool CheckReplay(const TCheckOptions& O, QString& Error)
{
    for (const TIndicatorSignal& S : O.IndicatorSignals) {
        // A replay drives every indicator at once, so it is refused whenever per-id signals are
        // also given, whether the replay is the plain signal or one of them. With no per-id
        // signals the loop never runs, and a plain replay passes.
        if (IsReplaySignal(S.Signal) || IsReplaySignal(O.Signal)) {
            Error = QStringLiteral("Параметр --signal: «%1=%2» — запись (replay:FILE) ведёт все индикаторы сразу "
                                   "и не сочетается с сигналами отдельных индикаторов.")
                        .arg(S.Id, S.Signal);
            return false;
        }
    }
    if (IsReplaySignal(O.Signal) && O.Noise) {
        Error = QStringLiteral("Параметр --noise: запись (replay:FILE) проигрывается без шума.");
        return false;
    }
    return true;
}

bool CheckAlarmTargets(const TCheckOptions& O, const TScopeDesign& Design, QString& Error)
{
    // Any one of the alarm options without a replay signal is refused before any id is looked up,
    // since alarms are judged from a recording's rows.
    const bool Any = !O.AlarmLog.isEmpty() || !O.AlarmExpectations.empty() || !O.NoAlarmIds.empty();
    if (Any && !IsReplaySignal(O.Signal)) {
        Error = QStringLiteral("Параметры аварий (--alarm-log, --expect-alarm, --expect-no-alarm) идут только "
                               "с записью: --signal replay:FILE.");
        return false;
    }
    for (const TAlarmExpectation& E : O.AlarmExpectations)
        if (!HasIndicator(Design, E.Id)) {
            Error = NoSuchId(QStringLiteral("--expect-alarm"), E.Text, E.Id, O.Design);
            return false;
        }
    for (const QString& Id : O.NoAlarmIds)
        if (!HasIndicator(Design, Id)) {
            // The user wrote only the id here, so it stands for both the option text and the id.
            Error = NoSuchId(QStringLiteral("--expect-no-alarm"), Id, Id, O.Design);
            return false;
        }
    return true;
}

}  // namespace

bool IsReplaySignal(const QString& Signal)
{
    return Signal.startsWith(QLatin1String("replay:"));
}

bool ResolveCheckTargets(const TCheckOptions& O, const TScopeDesign& Design, std::vector<QString>& Texts,
                         QString& Error)
{
    for (const TIndicatorSignal& S : O.IndicatorSignals) {
        if (!HasIndicator(Design, S.Id)) {
            Error = NoSuchId(QStringLiteral("--signal"), S.Id + QLatin1Char('=') + S.Signal, S.Id, O.Design);
            return false;
        }
    }
    // Texts is cleared only after every check has passed, so a refusal leaves the caller's vector
    // untouched.
    if (!CheckReplay(O, Error) || !CheckExpectationIds(O, Design, Error) || !CheckAlarmTargets(O, Design, Error))
        return false;
    Texts.clear();
    for (const TIndicatorDesign& D : Design.Indicators) {
        QString Text = O.Signal;
        // The last --signal for an id wins, as the last plain one does.
        for (const TIndicatorSignal& S : O.IndicatorSignals)
            if (S.Id == D.Id)
                Text = S.Signal;
        Texts.push_back(Text);
    }
    return true;
}
