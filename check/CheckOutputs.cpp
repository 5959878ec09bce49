/*
 * Checks the run's output files before any tick, checks each --expect value's zone against its
 * indicator, and reports a design's range corrections. Failures and corrections go to Err and the
 * tally goes to Out, so the two streams can be read apart.
 */
#include "check/CheckOutputs.h"

#include "check/CheckNumbers.h"
#include "check/ContactSheet.h"

bool OpenCheckOutputs(const TCheckOptions& O, TTimelineWriter& Timeline, bool WithIndicator, QString& Error)
{
    if (!O.Timeline.isEmpty() && !Timeline.Open(O.Timeline, Error, WithIndicator))
        return false;
    // The sheet path is only tested here, not written; WriteSheet saves the sheet after the run.
    // An empty Sheet skips the test.
    if (QString Why; !O.Sheet.isEmpty() && !CanSaveContactSheet(O.Sheet, Why)) {
        Error = QStringLiteral("Не удалось создать файл листа «%1»: %2.").arg(O.Sheet, Why);
        return false;
    }
    return true;
}

std::size_t CheckExpectations(const TCheckOptions& O, const TExpectedScope& ScopeOf, QTextStream& Out, QTextStream& Err)
{
    std::size_t Failed = 0;
    for (const TExpectation& E : O.Expectations) {
        const TCustomScope& Scope = ScopeOf(E);
        // The expected value itself is judged on the indicator's fixed mode and bounds, not on any
        // value the run showed; DecideZone gives no zone for a value off the scale, and ZoneToken
        // prints that case too.
        const std::optional<TValueZone> Got = DecideZone(Scope.ControlMode(), Scope.ZoneBounds(), E.Value);
        if (Got == E.Zone)
            continue;
        ++Failed;
        Err << QStringLiteral("Ожидание не выполнено: --expect %1 — значение %2 в зоне %3, а не %4.")
                   .arg(E.Text, QString::fromStdString(FormatReal(E.Value)), QString::fromLatin1(ZoneToken(Got)),
                        QString::fromLatin1(ZoneToken(E.Zone)))
            << "\n";
    }
    if (!O.Expectations.empty())
        Out << QStringLiteral("Ожидания: выполнено %1 из %2\n")
                   .arg(O.Expectations.size() - Failed)
                   .arg(O.Expectations.size());
    return Failed;
}

void TellCorrections(const QString& Id, const std::vector<TRangeCorrection>& Corrections, QTextStream& Err)
{
    const auto Number = [](long double V) { return QString::fromStdString(FormatSummaryReal(V)); };
    for (const TRangeCorrection& C : Corrections)
        Err << (Id.isEmpty() ? QString() : Id + QStringLiteral(": ")) << CorrectionText(C, Number) << "\n";
}
