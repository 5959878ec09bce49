/*
 * Checks a whole panel: every indicator of a design is built on one picture and driven together,
 * by per-indicator signals or by a recorded replay. CheckPanel gathers the picture, the panel and
 * the signals or recording rows into TPanelInputs. CheckPanelRun plays every tick once, feeding
 * the summaries, the timeline and the alarm checker. It then prints the run and judges the
 * expectations. When a sheet is asked for, the run is repeated on a freshly built panel up to the
 * last chosen tick, and the frames are cut from that second run.
 */
#include "check/PanelCheck.h"

#include "check/AlarmCheck.h"
#include "check/CheckNumbers.h"
#include "check/CheckOutputs.h"
#include "check/CheckProgram.h"
#include "check/CheckTargets.h"
#include "check/ContactSheet.h"
#include "check/FrameSelection.h"
#include "check/PanelTicks.h"
#include "codecs/PictureLoad.h"
#include "check/TimelineWriter.h"
#include "design/ScopeFromDesign.h"
#include "live/recording/RecordingReader.h"
#include "panel/PanelFromDesign.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <utility>

namespace {

// Shared by the checking run and the frame-cutting rerun. Only the panel is rebuilt between the
// two, on the same Image.
struct TPanelInputs {
    std::vector<TIndicatorDesign> Designs;
    std::vector<QString> Texts;
    TImage Image;
    std::unique_ptr<TPanel> Panel;
    // By painting index; a replay's are empty csv signals, which the summary follows as no steps.
    std::vector<TSignal> Signals;
    QString ReplayFile;  // empty: the signals drive
    std::vector<TRecordingRow> Rows;
    TNoise Noise;
    // The number of ticks to play: the longest signal's length, or the recording's row count
    // capped by --ticks.
    std::uint64_t Count = 0;
    // What the indicators corrected of the design's values, by id (the same on every build).
    TDesignCorrections Corrections;
};

// A fresh panel on the picture: the old one's going leaves the base.
void BuildPanel(TPanelInputs& In)
{
    In.Panel.reset();
    In.Panel = std::make_unique<TPanel>(In.Image);
    QString Ignored;  // a design read from a file has good, distinct ids
    // Cleared first, so it holds only this build's corrections.
    In.Corrections.clear();
    PanelFromDesign(In.Designs, *In.Panel, Ignored, QString(), TRangeEntry::Typed, &In.Corrections);
}

bool LoadSignals(const TCheckOptions& O, TPanelInputs& In, QString& Error)
{
    for (int I = 0; I < In.Panel->Count(); ++I) {
        // Each indicator's signal gets that indicator's own zone bounds, which a sweep needs. The
        // first failure stops the loop and keeps MakeSignal's reason in Error.
        const std::optional<TSignal> S =
            MakeSignal({In.Texts[std::size_t(I)], O.Hold, O.Ticks, In.Panel->At(I).ZoneBounds()}, Error);
        if (!S)
            return false;
        // The run lasts as long as the longest signal; in RunPanelSignals a shorter signal holds
        // its last value.
        In.Count = std::max(In.Count, S->Count);
        In.Signals.push_back(*S);
    }
    return true;
}

// The line a row starts on: the header is line 1, and a quoted id may span lines.
qsizetype RowLine(const std::vector<TRecordingRow>& Rows, std::size_t Row)
{
    qsizetype Line = 2;
    for (std::size_t I = 0; I < Row; ++I)
        Line += 1 + Rows[I].Id.count(QLatin1Char('\n'));
    return Line;
}

bool LoadReplay(const TCheckOptions& O, TPanelInputs& In, QString& Error)
{
    // Everything after the "replay:" prefix is taken as the file name.
    In.ReplayFile = O.Signal.mid(int(qstrlen("replay:")));
    if (In.ReplayFile.isEmpty()) {
        Error = QStringLiteral("Сигнал «%1»: нужен файл записи: replay:FILE.").arg(O.Signal);
        return false;
    }
    std::optional<std::vector<TRecordingRow>> Rows = ReadRecording(In.ReplayFile, Error);
    if (!Rows)
        return false;
    if (Rows->empty()) {
        Error = QStringLiteral("Запись «%1»: в ней нет ни одной строки, проигрывать нечего.").arg(In.ReplayFile);
        return false;
    }
    if (const std::optional<std::size_t> Bad = UnknownRecordingId(*In.Panel, *Rows)) {
        Error = QStringLiteral("Запись «%1», строка %2: индикатора «%3» нет в проекте «%4».")
                    .arg(In.ReplayFile)
                    .arg(RowLine(*Rows, *Bad))
                    .arg((*Rows)[*Bad].Id, O.Design);
        return false;
    }
    In.Rows = std::move(*Rows);
    // Example: with --ticks 50 and 200 rows, 50 rows play; with --ticks 500, all 200 rows play.
    In.Count = O.Ticks ? std::min<std::uint64_t>(*O.Ticks, In.Rows.size()) : In.Rows.size();
    TSignal Played;
    Played.Kind = TSignalKind::Csv;
    In.Signals.assign(std::size_t(In.Panel->Count()), Played);
    return true;
}

bool LoadPanelInputs(const TCheckOptions& O, const TScopeDesign& Design, TPanelInputs& In, QString& Error)
{
    if (!LoadPicture(Design.Picture, In.Image, Error))
        return false;
    In.Designs = Design.Indicators;
    BuildPanel(In);
    In.Noise.On = O.Noise;
    In.Noise.Percent = O.NoisePercent;
    // Without --seed, a random seed is drawn. PrintPanelRun shows it whenever noise is on, so a
    // noisy run can be repeated.
    In.Noise.Seed = O.Seed ? *O.Seed : std::random_device()();
    // The noise settings are stored either way, but RunPanelReplay takes no noise.
    return IsReplaySignal(O.Signal) ? LoadReplay(O, In, Error) : LoadSignals(O, In, Error);
}

void RunPanel(TPanelInputs& In, std::uint64_t Count, const TPanelSink& Sink)
{
    // ReplayFile is set only by LoadReplay, so an empty one marks a signal-driven run.
    if (In.ReplayFile.isEmpty())
        RunPanelSignals(*In.Panel, In.Signals, In.Noise, Count, Sink);
    else
        RunPanelReplay(*In.Panel, In.Rows, Count, Sink);
}

QString Real(long double V)
{
    return QString::fromStdString(FormatSummaryReal(V));
}

void PrintPanelRun(const TCheckOptions& O, const TPanelInputs& In, const std::vector<TCheckSummary>& Summaries,
                   QTextStream& Out)
{
    Out << QStringLiteral("Проект: %1\n").arg(O.Design);
    if (!In.ReplayFile.isEmpty())
        Out << QStringLiteral("Сигнал: %1, строк %2\n").arg(O.Signal).arg(In.Count);
    if (In.Noise.On)
        Out << QStringLiteral("Шум: %1 %, зерно %2\n").arg(Real(In.Noise.Percent)).arg(In.Noise.Seed);
    for (int I = 0; I < In.Panel->Count(); ++I) {
        const TCustomScope& Scope = In.Panel->At(I);
        Out << QStringLiteral("\nИндикатор %1: %2, контроль %3, фильтр %4, шкала %5…%6\n")
                   .arg(In.Panel->IdAt(I), ScopeKindName(In.Designs[std::size_t(I)].Kind),
                        ControlModeName(Scope.ControlMode()))
                   .arg(Scope.GetFilterLength())
                   .arg(Real(Scope.MinValue()), Real(Scope.MaxValue()));
        if (In.ReplayFile.isEmpty())
            Out << QStringLiteral("Сигнал: %1\n").arg(In.Texts[std::size_t(I)]);
        const TSignal& S = In.Signals[std::size_t(I)];
        // Step statistics are asked for only with a steps signal; a replay's indicators carry csv
        // signals and get none.
        Out << FormatSummary(Summaries[std::size_t(I)], S.Kind == TSignalKind::Steps);
    }
    if (!O.Expectations.empty())
        Out << "\n";
}

QString Short(long double V)
{
    char Buffer[48];
    std::snprintf(Buffer, sizeof Buffer, "%.6Lg", V);
    return QString::fromLatin1(Buffer);
}

// A panel frame's caption: the tick, then each indicator's id, shown value and zone.
QStringList PanelCaption(const TPanel& Panel, const TPanelTick& T)
{
    QStringList Lines{QStringLiteral("такт %1").arg(T.Tick)};
    for (int I = 0; I < Panel.Count(); ++I) {
        const TTickRecord& R = T.Records[std::size_t(I)];
        Lines << QStringLiteral("%1: %2 %3").arg(Panel.IdAt(I), Short(R.Shown), QString::fromLatin1(ZoneToken(R.Zone)));
    }
    return Lines;
}

// The run again on a fresh panel, up to the last frame, cutting the indicators' joint rectangle.
std::vector<TSheetFrame> CutPanelFrames(TPanelInputs& In, const std::vector<std::uint64_t>& Ticks)
{
    // The checking run left the panel and picture in their final state, so a rebuilt panel starts
    // the rerun from the beginning.
    BuildPanel(In);
    QRect Cut;
    for (int I = 0; I < In.Panel->Count(); ++I) {
        const TRect B = In.Panel->At(I).BoundsRect();
        // The cut is the union of all indicators' rectangles, then clipped to the picture.
        Cut |= QRect(B.Left, B.Top, B.Width(), B.Height());
    }
    const QImage& Picture = In.Image.Picture().Image();
    Cut &= Picture.rect();
    std::vector<TSheetFrame> Frames;
    std::size_t Next = 0;
    // Only ticks up to the last chosen one are played. Next only moves forward, so Ticks must
    // rise. Each frame is the picture as painted at that tick, and the unchanged noise seed makes
    // the rerun repeat the first run's inputs.
    RunPanel(In, Ticks.empty() ? 0 : Ticks.back() + 1, [&](const TPanelTick& T) {
        if (Next < Ticks.size() && T.Tick == Ticks[Next]) {
            // Records.back() fills the record, but the panel caption in Lines is what gets drawn,
            // with no swatch.
            Frames.push_back({T.Records.back(), In.Image.Picture().Image().copy(Cut), PanelCaption(*In.Panel, T)});
            ++Next;
        }
    });
    return Frames;
}

bool WritePanelSheet(const TCheckOptions& O, TPanelInputs& In, const std::vector<TCheckSummary>& Summaries,
                     QTextStream& Out, QString& Error)
{
    std::vector<std::uint64_t> Changes;
    for (const TCheckSummary& S : Summaries)
        Changes.insert(Changes.end(), S.ZoneChanges.begin(), S.ZoneChanges.end());
    // SelectFrames needs rising, distinct ticks, so all indicators' changes are merged, sorted and
    // de-duplicated. A tick at which two indicators change yields one frame.
    std::sort(Changes.begin(), Changes.end());
    Changes.erase(std::unique(Changes.begin(), Changes.end()), Changes.end());
    // No chosen ticks means no frames, a null sheet, and SaveContactSheet's refusal for having no
    // frames.
    const std::vector<TSheetFrame> Frames = CutPanelFrames(In, SelectFrames(Changes, In.Count, O.Frames));
    QString Why;
    if (!SaveContactSheet(MakeContactSheet(Frames), O.Sheet, Why)) {
        Error = QStringLiteral("Не удалось записать лист «%1»: %2.").arg(O.Sheet, Why);
        return false;
    }
    Out << QStringLiteral("Лист: %1, кадров %2\n").arg(O.Sheet).arg(Frames.size());
    return true;
}

int CheckPanelRun(const TCheckOptions& O, const TScopeDesign& Design, TPanelInputs& In, QTextStream& Out,
                  QTextStream& Err, QString& Error)
{
    TTimelineWriter Timeline;
    TAlarmCheck Alarms;
    // Outputs are opened before the run, so a bad path is refused without playing any tick.
    if (!OpenCheckOutputs(O, Timeline, true, Error) || !Alarms.Open(O, Design, Error))
        return ceUsage;
    for (const auto& [Id, Corrections] : In.Corrections)
        TellCorrections(Id, Corrections, Err);
    std::vector<TCheckSummary> Summaries;
    std::vector<std::string> Ids;
    for (int I = 0; I < In.Panel->Count(); ++I) {
        const TCustomScope& Scope = In.Panel->At(I);
        // Each summary gets its indicator's signal and its span, MaxValue − MinValue.
        Summaries.emplace_back(In.Signals[std::size_t(I)], Scope.MaxValue() - Scope.MinValue());
        // SelectFrames never uses more zone changes than Frames, so each summary is given that
        // count.
        Summaries.back().KeepChanges = std::size_t(O.Frames);
        Ids.push_back(In.Panel->IdAt(I).toStdString());
    }
    const bool WriteTimeline = !O.Timeline.isEmpty();
    RunPanel(In, In.Count, [&](const TPanelTick& T) {
        // In a replay, tick numbers are row indices, so T.Tick picks the row just played.
        if (!In.ReplayFile.isEmpty())
            Alarms.Row(In.Rows[std::size_t(T.Tick)], *In.Panel);
        for (std::size_t I = 0; I < T.Records.size(); ++I) {
            Summaries[I].Add(T.Records[I]);
            if (WriteTimeline)
                Timeline.AddRow(T.Records[I], Ids[I], T.TimeMs);
        }
    });
    // The timeline and alarm outputs are closed before anything is printed; a failed close ends
    // the check with ceUsage.
    if ((WriteTimeline && !Timeline.Close(Error)) || !Alarms.Close(Error))
        return ceUsage;

    PrintPanelRun(O, In, Summaries, Out);
    const TPanel& Panel = *In.Panel;
    const std::size_t Failed = CheckExpectations(
        O,
        [&](const TExpectation& E) -> const TCustomScope& {
            // An expectation without an id means the first indicator; CheckExpectationIds admits
            // one only for a design with at most one indicator.
            return Panel.At(E.Id.isEmpty() ? 0 : Panel.IndexOf(E.Id));
        },
        Out, Err);
    const std::size_t AlarmsFailed = Alarms.CheckExpectations(O, Out, Err);
    // The sheet is written after the expectations are judged. A failed write returns ceUsage even
    // when expectations also failed.
    if (!O.Sheet.isEmpty() && !WritePanelSheet(O, In, Summaries, Out, Error))
        return ceUsage;
    return Failed || AlarmsFailed ? ceExpectationFailed : ceOk;
}

}  // namespace

int CheckPanel(const TCheckOptions& O, const TScopeDesign& Design, const std::vector<QString>& Texts, QTextStream& Out,
               QTextStream& Err, QString& Error)
{
    // An empty design is refused before any picture is loaded.
    if (Design.Indicators.empty()) {
        Error = QStringLiteral("В проекте «%1» нет индикатора: проверять нечего.").arg(O.Design);
        return ceUsage;
    }
    TPanelInputs In;
    In.Texts = Texts;
    if (!LoadPanelInputs(O, Design, In, Error))
        return ceUsage;
    return CheckPanelRun(O, Design, In, Out, Err, Error);
}
