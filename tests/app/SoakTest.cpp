// A long run of the workbench: the timer ticking with noise through the longest filter while
// random commands arrive through the window's controls. Nothing may leak, nothing may be left
// on the picture, and no error may reach the user.
//
// SCOPEBENCH_SOAK_TICKS sets the ticks per kind (default 100000, 20000 under AddressSanitizer);
// `make soak` runs a longer one.
#include "WorkbenchFixture.h"

#include "graphics/TBitmap.h"
#include "graphics/TImage.h"
#include "scopes/SwitchScope03.h"

#include <QApplication>
#include <QMouseEvent>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define SOAK_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SOAK_UNDER_ASAN 1
#endif
#endif

namespace {

// Under AddressSanitizer every tick is several times slower, and freed memory is held in its
// quarantine, so resident memory says nothing about leaks there: its leak checker judges them.
#ifdef SOAK_UNDER_ASAN
constexpr long DefaultTicks = 20000;
constexpr bool MemoryIsMeaningful = false;
#else
constexpr long DefaultTicks = 100000;
constexpr bool MemoryIsMeaningful = true;
#endif

QString Utf8(const char* Text)
{
    return QString::fromUtf8(Text);
}

long SoakTicks()
{
    const char* Text = std::getenv("SCOPEBENCH_SOAK_TICKS");
    if (!Text || !*Text)
        return DefaultTicks;
    char* End = nullptr;
    const long Ticks = std::strtol(Text, &End, 10);
    return *End == 0 && Ticks > 0 ? Ticks : DefaultTicks;
}

// Resident memory of this process, in bytes.
long long ResidentBytes()
{
    std::ifstream Statm("/proc/self/statm");
    long long Size = 0, Resident = 0;
    Statm >> Size >> Resident;
    return Resident * sysconf(_SC_PAGESIZE);
}

double MB(long long Bytes)
{
    return double(Bytes) / (1024.0 * 1024.0);
}

const char* const KindNames[] = {"Line", "Ring", "Switch"};

// Growth of resident memory allowed between the end of the warm-up and the end of the run:
// a few MB for caches that fill slowly, and the edit boxes' undo history, where Qt keeps every
// typed and every replaced character, as it does for a user (an entry and its share of the
// history's spare room, per character).
constexpr long long AllowedGrowth = 4LL * 1024 * 1024;
constexpr long long HistoryBytesPerCharacter = 48;

}  // namespace

class SoakTest : public WorkbenchTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        WorkbenchTest::SetUp();
        OpenWindow();
        // Two small pictures of different sizes and formats; the ticks run on them.
        Pictures = {WriteRandomJpeg(QStringLiteral("soak-a.jpg"), 320, 240, 11),
                    WriteRandomPicture(Folder.filePath(QStringLiteral("soak-b.bmp")), 300, 260, 12)};
        for (const QString& Name : Pictures)
            Expected.push_back(LoadedPicture(Name));
        // Ticks come from the loop only, so a run repeats exactly from its seed.
        Form->Timer1->stop();
        Random.seed(1000 + GetParam());
        Form->RandExt = [this] { return std::uniform_real_distribution<long double>(0.0L, 1.0L)(Random); };
    }

    int Pick(int Count) { return std::uniform_int_distribution<int>(0, Count - 1)(Random); }
    int Between(int Low, int High) { return std::uniform_int_distribution<int>(Low, High)(Random); }

    void LoadPicture(int Index)
    {
        Prompt.OpenAnswers = {Pictures[Index]};
        Click(Form->bttLoadPicture);
        LastLoaded = Index;
    }

    void CreateIndicator()
    {
        Choose(Form->CbBoxScopes, GetParam());
        Click(Form->bttCreate);
        ASSERT_NE(Scope, nullptr);
        // The track bar keeps its position across indicators; move it so the new one hears it.
        SetTrackBar(Form->trbarNumLPF, 19);
        SetTrackBar(Form->trbarNumLPF, 20);
        ASSERT_EQ(Scope->GetFilterLength(), 20);
    }

    // Mouse events as the view receives them.
    void Mouse(QEvent::Type Type, Qt::MouseButton Button, QPoint P, Qt::MouseButtons Buttons)
    {
        QMouseEvent Event(Type, P, Form->Image1->mapToGlobal(P), Button, Buttons, Qt::NoModifier);
        QApplication::sendEvent(Form->Image1, &Event);
    }

    // A point on the picture, on its edge, or far off it.
    QPoint SomePoint()
    {
        const QImage& P = Expected[LastLoaded];
        switch (Pick(3)) {
        case 0: return {Between(0, P.width() - 1), Between(0, P.height() - 1)};
        case 1: return {Pick(2) ? -1 : P.width(), Between(-1, P.height())};
        default: return {Between(-100000, 100000), Between(-100000, 100000)};
        }
    }

    // Every box shown since the last look: only the refusal of an unreadable number is expected.
    void ExpectOnlyNumberMessages(const char* Command)
    {
        for (const auto& M : Prompt.Messages) {
            EXPECT_EQ(M.Kind, QStringLiteral("message")) << Command << ": " << M.Text.toStdString();
            EXPECT_EQ(M.Text, Utf8("Не могу преобразовать в цифру")) << Command;
        }
        Prompt.Messages.clear();
    }

    std::mt19937 Random;
    QStringList Pictures;
    std::vector<QImage> Expected;
    int LastLoaded = 0;
    Qt::MouseButtons Held;
    long long HistoryCharacters = 0;

    // Types Text over the whole text of Edit, keeping count of what enters its undo history.
    void TypeOver(QLineEdit* Edit, const QString& Text)
    {
        HistoryCharacters += Edit->text().size() + Text.size();
        Type(Edit, Text);
    }
};

TEST_P(SoakTest, TicksAndRandomCommandsLeakNothingAndLoseNoPixel)
{
    const long Ticks = SoakTicks();
    const long WarmUp = std::min<long>(10000, Ticks / 10);
    const bool IsSwitch = GetParam() == 2;

    LoadPicture(0);
    ASSERT_EQ(Picture(), Expected[0]);
    CreateIndicator();
    Click(Form->CheckBox1);
    ASSERT_TRUE(Form->CheckBox1->isChecked());

    const char* const Numbers[] = {"-40", "25.5", "0", "-0",     "45",  "1e6", "-1e6", "3e-3",
                                   "abc", "",     " ", "1e5000", "nan", "1,5", "-",    "12e"};
    const QString Names[] = {QString(),           Utf8("Инд. №0"),     QStringLiteral("P1"), Utf8("Давление, кПа"),
                             Utf8("Temp 温度 θ"), QStringLiteral("\t")};

    long Now = 0;  // the tick under way
    struct TCommand {
        const char* Name;
        std::function<void()> Run;
    };
    const std::vector<TCommand> Commands = {
        {"style", [&] { Click(Form->bttStyle); }},
        {"visible", [&] { Click(Form->bttVisible); }},
        {"compact", [&] { Click(Form->bttCompact); }},
        {"transparent", [&] { Click(Form->bttTransporent); }},
        {"name", [&] { TypeOver(Form->edName, Names[Pick(std::size(Names))]); }},
        {"control mode", [&] { Choose(Form->CbBoxWall, Pick(3)); }},
        {"set",
         [&] {
             Choose(Form->CbBoxSet, Pick(6));
             TypeOver(Form->edSet, Utf8(Numbers[Pick(std::size(Numbers))]));
             Click(Form->bttSet);
         }},
        {"signal",
         [&] {
             // Mostly below zero, where the switch is in error and blinks.
             const int Low = Form->trbarValue->minimum(), High = Form->trbarValue->maximum();
             SetTrackBar(Form->trbarValue,
                         Pick(4) ? Between(Low, std::max(Low, std::min(High, -1))) : Between(Low, High));
         }},
        {"press",
         [&] {
             const Qt::MouseButton Button = Pick(3) ? Qt::LeftButton : Qt::RightButton;
             Held |= Button;
             Mouse(QEvent::MouseButtonPress, Button, SomePoint(), Held);
         }},
        {"move", [&] { Mouse(QEvent::MouseMove, Qt::NoButton, SomePoint(), Held); }},
        {"release",
         [&] {
             const Qt::MouseButton Button = Held & Qt::RightButton ? Qt::RightButton : Qt::LeftButton;
             Held &= ~Button;
             Mouse(QEvent::MouseButtonRelease, Button, SomePoint(), Held);
         }},
        {"hints", [&] { Click(Form->CkBoxOnOffHints); }},
        {"load", [&] { LoadPicture(Pick(2)); }},
        {"delete and create",
         [&] {
             Click(Form->bttFree);
             ASSERT_EQ(Scope, nullptr);
             Held = {};
             EXPECT_EQ(DifferentPixels(Picture(), Expected[LastLoaded]), 0) << "after Delete at tick " << Now;
             CreateIndicator();
         }},
    };

    long TicksRun = 0, CommandsRun = 0, Blinks = 0;
    long long ResidentAfterWarmUp = 0;
    const auto Start = std::chrono::steady_clock::now();
    for (long Tick = 0; Tick < Ticks; ++Tick) {
        if (Tick == WarmUp)
            ResidentAfterWarmUp = ResidentBytes();
        Now = Tick;
        Form->Timer1Timer();
        if (IsSwitch) {
            // The blink timer runs at two and a half ticks; a stopped one does not tick.
            auto* Switch = dynamic_cast<TSwitchScope*>(Scope.get());
            ASSERT_NE(Switch, nullptr);
            if ((Tick % 5 == 1 || Tick % 5 == 3) && Switch->BlinkTimer()->isActive()) {
                Switch->BlinkTimerTimer();
                ++Blinks;
            }
        }
        if (Tick % 8 == 0) {
            const TCommand& Command = Commands[Pick(int(Commands.size()))];
            Command.Run();
            ++CommandsRun;
            ExpectOnlyNumberMessages(Command.Name);
            ASSERT_FALSE(HasFatalFailure()) << Command.Name;
            ASSERT_NE(Scope, nullptr);
            EXPECT_TRUE(Dragging || !FrameShown) << Command.Name;
        }
        if (Tick % 2000 == 0)
            QApplication::processEvents();  // the view paints, the blink timer's own events arrive
        ++TicksRun;
        if (HasFailure())
            break;
    }
    const long long ResidentAtEnd = ResidentBytes();
    const double Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();

    if (Held) {  // a drag still under way ends
        Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, {0, 0}, {});
        Held = {};
    }
    EXPECT_FALSE(Dragging);
    EXPECT_FALSE(FrameShown);
    EXPECT_EQ(Scope->GetFilterLength(), 20);
    EXPECT_EQ(Form->ftxtNumLPF->text(), QStringLiteral("20"));
    EXPECT_TRUE(Form->CheckBox1->isChecked());
    if (IsSwitch) {
        EXPECT_GT(Blinks, 0);
    }
    Click(Form->bttFree);
    ASSERT_EQ(Scope, nullptr);
    EXPECT_EQ(DifferentPixels(Picture(), Expected[LastLoaded]), 0);
    EXPECT_EQ(Picture(), Expected[LastLoaded]);
    ExpectOnlyNumberMessages("delete");

    const long long Allowed = AllowedGrowth + HistoryBytesPerCharacter * HistoryCharacters;
    std::printf("soak %s: %ld ticks, %ld commands, %ld blinks, %.1f s; RSS after warm-up %.1f MB, at end %.1f MB"
                " (growth allowed %.1f MB)\n",
                KindNames[GetParam()], TicksRun, CommandsRun, Blinks, Seconds, MB(ResidentAfterWarmUp),
                MB(ResidentAtEnd), MB(Allowed));
    RecordProperty("ResidentAfterWarmUpBytes", std::to_string(ResidentAfterWarmUp));
    RecordProperty("ResidentAtEndBytes", std::to_string(ResidentAtEnd));
    if (MemoryIsMeaningful && TicksRun == Ticks && WarmUp > 0) {
        EXPECT_LT(ResidentAtEnd - ResidentAfterWarmUp, Allowed)
            << "resident memory grew from " << MB(ResidentAfterWarmUp) << " MB to " << MB(ResidentAtEnd) << " MB";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryKind, SoakTest, ::testing::Values(0, 1, 2),
                         [](const ::testing::TestParamInfo<int>& Info) { return std::string(KindNames[Info.param]); });
