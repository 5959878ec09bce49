/*
 * Runs the command-line check: it parses the options, loads the design, and then takes one of two
 * paths. Several indicators or a replay signal go to the panel check. Otherwise the design's last
 * indicator runs alone through the signal on its own picture. Each tick feeds a TCheckSummary and,
 * when asked, a timeline. After the run the summary is printed, each --expect is checked and, on
 * request, a contact sheet is cut from a second, identical run. Faults travel as a QString that
 * RunCheckProgram prints on Err when the status is ceUsage.
 */
#include "check/CheckProgram.h"

#include "check/CheckNumbers.h"
#include "check/CheckOptions.h"
#include "check/CheckOutputs.h"
#include "check/CheckTargets.h"
#include "check/PanelCheck.h"
#include "check/ContactSheet.h"
#include "check/FrameSelection.h"
#include "codecs/PictureLoad.h"
#include "check/TimelineWriter.h"
#include "graphics/TImage.h"
#include "design/ScopeFromDesign.h"
#include "design/DesignFile.h"
#include "panel/Panel.h"
#include "panel/PanelFromDesign.h"

#include <memory>
#include <random>

namespace {

QString Real(long double V)
{
    return QString::fromStdString(FormatSummaryReal(V));
}

// Exactly one of Counts and Firsts must be non-null, and it picks which array is listed. Each slot
// gives its zone's token and a number, and a first tick that never came shows as a dash. The last
// slot, off the scale, is dropped when empty, while an empty slot elsewhere still shows as "name
// 0".
QString SlotList(const std::array<std::uint64_t, 5>* Counts, const std::array<std::optional<std::uint64_t>, 5>* Firsts)
{
    QStringList Items;
    for (int Slot = 0; Slot < ZoneSlots; ++Slot) {
        const bool Off = Slot == ZoneSlots - 1;
        const QString Name = QString::fromLatin1(ZoneToken(SlotZone(Slot)));
        if (Counts) {
            // Off the scale is named only when it happened.
            if (Off && (*Counts)[std::size_t(Slot)] == 0)
                continue;
            Items << QStringLiteral("%1 %2").arg(Name).arg((*Counts)[std::size_t(Slot)]);
        } else {
            const std::optional<std::uint64_t>& F = (*Firsts)[std::size_t(Slot)];
            if (Off && !F)
                continue;
            Items << QStringLiteral("%1 %2").arg(Name, F ? QString::number(*F) : QStringLiteral("—"));
        }
    }
    return Items.join(QStringLiteral(", "));
}

}  // namespace

QString FormatSummary(const TCheckSummary& S, bool StepsSignal)
{
    QString Text;
    Text += QStringLiteral("Тактов: %1\n").arg(S.Ticks);
    Text += QStringLiteral("Тактов по зонам: %1\n").arg(SlotList(&S.ZoneTicks, nullptr));
    Text += QStringLiteral("События: warning %1, alarm %2\n").arg(S.Warnings).arg(S.Alarms);
    Text += QStringLiteral("Первый такт зоны: %1\n").arg(SlotList(nullptr, &S.FirstTick));
    // Summary.Steps is filled only for a steps signal. Each step is numbered from 1 and shows
    // either how many ticks it took to settle or that it ended first.
    if (StepsSignal) {
        Text += QStringLiteral("Успокоение после ступеней (до показа в пределах %1 от входа, 1 % диапазона):\n")
                    .arg(Real(S.Tolerance));
        for (std::size_t I = 0; I < S.Steps.size(); ++I) {
            const TStepSettling& St = S.Steps[I];
            Text += QStringLiteral("  ступень %1 (такт %2, вход %3): %4\n")
                        .arg(I + 1)
                        .arg(St.StartTick)
                        .arg(Real(St.Value),
                             St.Ticks ? QStringLiteral("%1 такт.").arg(*St.Ticks) : QStringLiteral("не успокоился"));
        }
    }
    return Text;
}

namespace {

// What a run works on, read and checked before the first tick.
struct TCheckInputs {
    TIndicatorDesign Indicator;
    TImage Image;
    std::unique_ptr<TPanel> Panel;  // the indicator alone on its picture
    // Points into Panel, so every placing clears it before the panel goes and sets it again
    // afterwards.
    TCustomScope* Scope = nullptr;
    std::optional<TSignal> Signal;
    TNoise Noise;
    TDesignCorrections Corrections;  // of the design's values, the same on every placing
};

// A fresh panel on the picture with the indicator alone: the old one's going leaves the base.
bool PlaceIndicator(const TCheckOptions& O, TCheckInputs& In, QString& Error)
{
    // Scope is nulled first so it never dangles. Resetting before make_unique destroys the old
    // panel before the new one is built on the same Image.
    In.Scope = nullptr;
    In.Panel.reset();
    In.Panel = std::make_unique<TPanel>(In.Image);
    // Corrections are gathered afresh, so the second placing in CutFrames does not add them twice.
    In.Corrections.clear();
    if (!PanelFromDesign({In.Indicator}, *In.Panel, Error, O.Design, TRangeEntry::Typed, &In.Corrections))
        return false;
    In.Scope = &In.Panel->At(0);
    return true;
}

// The design's indicator, its picture and the signal; false with the reason in Error.
bool LoadInputs(const TCheckOptions& O, const TScopeDesign& Design, TCheckInputs& In, QString& Error)
{
    // One indicator is checked: the design's last, the one painted on top.
    const std::optional<TIndicatorDesign> Indicator = LastIndicator(Design);
    if (!Indicator) {
        Error = QStringLiteral("В проекте «%1» нет индикатора: проверять нечего.").arg(O.Design);
        return false;
    }
    In.Indicator = *Indicator;
    if (!LoadPicture(Design.Picture, In.Image, Error))
        return false;
    if (!PlaceIndicator(O, In, Error))
        return false;
    // The signal is made after placing because it needs the placed indicator's zone bounds, which
    // a sweep turns into its levels.
    In.Signal = MakeSignal({O.Signal, O.Hold, O.Ticks, In.Scope->ZoneBounds()}, Error);
    if (!In.Signal)
        return false;
    In.Noise.On = O.Noise;
    In.Noise.Percent = O.NoisePercent;
    // Without --seed a random seed is drawn. PrintRun shows it when noise is on, so a noisy run
    // can be repeated with --seed.
    In.Noise.Seed = O.Seed ? *O.Seed : std::random_device()();
    return true;
}

void PrintRun(const TCheckOptions& O, const TCheckInputs& In, const TCheckSummary& Summary, QTextStream& Out)
{
    const TCustomScope& Scope = *In.Scope;
    Out << QStringLiteral("Проект: %1\n").arg(O.Design);
    Out << QStringLiteral("Индикатор: %1, контроль %2, фильтр %3, шкала %4…%5\n")
               .arg(ScopeKindName(In.Indicator.Kind), ControlModeName(Scope.ControlMode()))
               .arg(Scope.GetFilterLength())
               .arg(Real(Scope.MinValue()), Real(Scope.MaxValue()));
    Out << QStringLiteral("Сигнал: %1\n").arg(O.Signal);
    if (In.Noise.On)
        Out << QStringLiteral("Шум: %1 %, зерно %2\n").arg(Real(In.Noise.Percent)).arg(In.Noise.Seed);
    Out << FormatSummary(Summary, In.Signal->Kind == TSignalKind::Steps);
}

// The run again on a fresh indicator, the same noise, up to the last frame, cutting the frames.
std::vector<TSheetFrame> CutFrames(const TCheckOptions& O, TCheckInputs& In, const std::vector<std::uint64_t>& Ticks)
{
    QString Ignored;  // the same indicator went onto the first panel
    PlaceIndicator(O, In, Ignored);
    TSignal Again = *In.Signal;
    // The rerun stops right after the last wanted tick: wanted ticks {0, 40, 97} give a run of 98
    // ticks. Next only moves forward, so a wanted tick is caught only if Ticks lists it in
    // ascending order.
    Again.Count = Ticks.empty() ? 0 : Ticks.back() + 1;
    std::vector<TSheetFrame> Frames;
    std::size_t Next = 0;
    const TRect B = In.Scope->BoundsRect();
    // The indicator's bounds are clipped to the picture, so an indicator partly off the picture
    // still yields a valid cut.
    const QRect Cut = QRect(B.Left, B.Top, B.Width(), B.Height()).intersected(In.Image.Picture().Image().rect());
    RunSignal(*In.Panel, 0, Again, In.Noise, [&](const TTickRecord& R) {
        if (Next < Ticks.size() && R.Tick == Ticks[Next]) {
            // The fresh indicator and the same seed make this run repeat the first one, so these
            // frames match the summary's ticks.
            Frames.push_back({R, In.Image.Picture().Image().copy(Cut), {}});
            ++Next;
        }
    });
    return Frames;
}

bool WriteSheet(const TCheckOptions& O, TCheckInputs& In, const TCheckSummary& Summary, QTextStream& Out,
                QString& Error)
{
    // The summary kept only the first O.Frames zone changes, and the frames are picked from those
    // and the run's tick count.
    const std::vector<TSheetFrame> Frames =
        CutFrames(O, In, SelectFrames(Summary.ZoneChanges, Summary.Ticks, O.Frames));
    const QImage Sheet = MakeContactSheet(Frames);
    QString Why;
    if (!SaveContactSheet(Sheet, O.Sheet, Why)) {
        Error = QStringLiteral("Не удалось записать лист «%1»: %2.").arg(O.Sheet, Why);
        return false;
    }
    Out << QStringLiteral("Лист: %1, кадров %2\n").arg(O.Sheet).arg(Frames.size());
    return true;
}

// The run from the loaded inputs on; ceUsage with the reason in Error when a file fails.
int CheckDesign(const TCheckOptions& O, TCheckInputs& In, QTextStream& Out, QTextStream& Err, QString& Error)
{
    TTimelineWriter Timeline;
    // All files are opened before the run. The indicator flag is false because one indicator is
    // checked on its own.
    if (!OpenCheckOutputs(O, Timeline, false, Error))
        return ceUsage;
    // Only one indicator runs, so its corrections are printed with no id in front.
    for (const auto& [Id, Corrections] : In.Corrections)
        TellCorrections(QString(), Corrections, Err);
    // Tolerance is 1 % of the scale's range, so a 0…200 scale settles within 2.
    TCheckSummary Summary(*In.Signal, In.Scope->MaxValue() - In.Scope->MinValue());
    Summary.KeepChanges = std::size_t(O.Frames);
    const bool WriteTimeline = !O.Timeline.isEmpty();
    RunSignal(*In.Panel, 0, *In.Signal, In.Noise, [&](const TTickRecord& R) {
        Summary.Add(R);
        if (WriteTimeline)
            Timeline.Add(R);
    });
    // The timeline is closed before anything is printed, so a failed write ends with ceUsage and
    // no summary.
    if (WriteTimeline && !Timeline.Close(Error))
        return ceUsage;

    PrintRun(O, In, Summary, Out);
    const std::size_t Failed = CheckExpectations(
        O, [&](const TExpectation&) -> const TCustomScope& { return *In.Scope; }, Out, Err);
    // The sheet comes last because it reruns the signal and replaces In's panel and Scope.
    if (!O.Sheet.isEmpty() && !WriteSheet(O, In, Summary, Out, Error))
        return ceUsage;
    // A failed expectation gives status 1, not 2, so a caller can tell it apart from a usage or
    // file fault.
    return Failed ? ceExpectationFailed : ceOk;
}

// One indicator checked on its own as ever; several, or a recording, on a panel.
int CheckDesignFile(const TCheckOptions& O, QTextStream& Out, QTextStream& Err, QString& Error)
{
    TDesignError DesignError;
    const std::optional<TScopeDesign> Design = LoadDesign(O.Design, DesignError);
    if (!Design) {
        Error = DesignError.Message;
        return ceUsage;
    }
    std::vector<QString> Texts;
    // Texts are the signal texts the targets resolve to. With one indicator only the first is
    // used, and it replaces --signal on a copy of the options.
    if (!ResolveCheckTargets(O, *Design, Texts, Error))
        return ceUsage;
    // The panel check's status is returned unchanged.
    if (Design->Indicators.size() > 1 || IsReplaySignal(O.Signal))
        return CheckPanel(O, *Design, Texts, Out, Err, Error);
    TCheckOptions One = O;
    if (!Texts.empty())
        One.Signal = Texts.front();
    TCheckInputs In;
    return LoadInputs(One, *Design, In, Error) ? CheckDesign(One, In, Out, Err, Error) : ceUsage;
}

}  // namespace

int RunCheckProgram(const QStringList& Args, QTextStream& Out, QTextStream& Err)
{
    TCheckOptions O;
    QString Error;
    if (!ParseCheckOptions(Args, O, Error)) {
        Err << Error << "\n" << QStringLiteral("Справка: scopebench-check --help") << "\n";
        return ceUsage;
    }
    if (O.Help) {
        Out << CheckHelpText();
        return ceOk;
    }
    if (O.Version) {
        Out << QStringLiteral("scopebench-check " SCOPEBENCH_VERSION "\n");
        return ceOk;
    }
    const int Status = CheckDesignFile(O, Out, Err, Error);
    // Only ceUsage carries an Error, because a failed expectation has already named itself on Err.
    if (Status == ceUsage)
        Err << Error << "\n";
    return Status;
}
