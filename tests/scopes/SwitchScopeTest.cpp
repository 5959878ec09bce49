/*
 * Tests the switch indicator drawn onto a picture of random pixels. The fixture keeps a copy of
 * the untouched picture and compares regions of the switch with reference bitmaps drawn by the
 * same canvas, so the lamp, state word and name are checked pixel for pixel. The tests cover the
 * look for each value (silver OFF, green ON, red ERROR) and blinking in the error state, where
 * each BlinkTimerTimer call flips visibility. They also cover the compact and transparent looks,
 * widths that follow the name, and restoring the picture when the switch hides or is destroyed.
 * Ticks are made by calling BlinkTimerTimer directly, so no event loop is needed.
 */
#include "ScopeTestSupport.h"

#include "scopes/SwitchScope03.h"
#include "scopes/ScopeUTL.h"

#include <QColor>
#include <QCoreApplication>
#include <QPointer>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <thread>

using namespace scopetest;

namespace {

constexpr TColor Panel = RGBColor(200, 220, 240);
constexpr TColor Silver = RGBColor(192, 192, 192);
constexpr TColor Green = RGBColor(0, 255, 0);
constexpr TColor Red = RGBColor(255, 0, 0);
constexpr TColor Black = RGBColor(0, 0, 0);
constexpr TColor White = RGBColor(255, 255, 255);

// TColor keeps red in the low byte and blue in the third, so the channels are unpacked in that
// order for QImage fills.
QColor ToQColor(TColor C)
{
    return QColor(int(C & 0xFF), int((C >> 8) & 0xFF), int((C >> 16) & 0xFF));
}

class SwitchScopeTest : public ::testing::Test {
protected:
    static constexpr int PictureW = 300;
    static constexpr int PictureH = 160;
    static constexpr int X0 = 40;
    static constexpr int Y0 = 30;

    // Random pixels make a restored background tell apart from any solid fill. Original is copied
    // before the switch is created, because creating the switch draws it at once.
    void SetUp() override
    {
        Image.Picture().SetSize(PictureW, PictureH);
        FillRandom(Image, 7);
        Original.Assign(Image.Picture());
        Scope = std::make_unique<TSwitchScope>(&Image, X0, Y0);
    }

    // Coordinates are relative to the switch's top-left corner, so the checks do not depend on X0
    // and Y0.
    TColor At(int X, int Y) const { return Image.Picture().Pixel(Scope->Left() + X, Scope->Top() + Y); }
    bool PictureIntact() const { return Image.Picture().Image() == Original.Image(); }
    TColor OriginalAt(int X, int Y) const { return Original.Pixel(Scope->Left() + X, Scope->Top() + Y); }

    void ExpectPictureOutsideIntact() const
    {
        // BoundsRect is in picture coordinates; any pixel changed outside it means a drawing
        // spilled over or a restore missed a pixel.
        EXPECT_EQ(CountChangedOutside(Image.Picture().Image(), Original.Image(), Scope->BoundsRect()), 0)
            << "picture pixels changed outside the switch";
    }

    // Pixels of the area (indicator coordinates) that differ from Text drawn at (X, Y) on Fill.
    int TextDiffers(const TRect& Area, TColor Fill, int X, int Y, const QString& Text, bool Bold) const
    {
        // The text is drawn at the same place and with the same boldness as the switch draws it,
        // on a bitmap filled with the expected background. Only pixels inside Area are compared,
        // and each mismatch counts.
        TBitmap Reference(Scope->Width() + 1, Scope->Height() + 1);
        Reference.Image().fill(ToQColor(Fill));
        Reference.Canvas().Font().SetBold(Bold);
        Reference.Canvas().TextOut(X, Y, Text);
        int Wrong = 0;
        for (int J = Area.Top; J < Area.Bottom; ++J)
            for (int I = Area.Left; I < Area.Right; ++I)
                if (At(I, J) != Reference.Pixel(I, J))
                    ++Wrong;
        return Wrong;
    }
    // The lamp's inside: its colour with the bold number on it.
    int LampDiffers(TColor Lamp, const QString& Number) const
    {
        // Rect(8, 8, 26, 20) is the lamp's inside, two pixels within LampRect (6, 6, 28, 22), so
        // the sunken edge is left out of the comparison.
        return TextDiffers(Rect(8, 8, 26, 20), Lamp, 10, 7, Number, true);
    }
    // Right of the lamp: the bold state word on the panel.
    int StateDiffers(const QString& Word) const
    {
        // Starts at x 30, right of the lamp, and ends two pixels short of the panel's edges; y
        // 2..23 keeps the name row out.
        return TextDiffers(Rect(30, 2, Scope->Width() - 2, 23), Panel, 32, 7, Word, true);
    }
    int NameDiffers() const
    {
        // The name is drawn in the regular font at (4, 23), under the lamp row, on the panel
        // colour.
        return TextDiffers(Rect(2, 23, Scope->Width() - 2, Scope->Height() - 2), Panel, 4, 23, Scope->Name(), false);
    }

    // Each measure uses a fresh bitmap's default font, which is the regular font the full layout
    // is compared against.
    int RegularWidth(const QString& Text) const
    {
        TBitmap Measure(1, 1);
        return Measure.Canvas().TextWidth(Text);
    }
    int RegularHeight(const QString& Text) const
    {
        TBitmap Measure(1, 1);
        return Measure.Canvas().TextHeight(Text);
    }
    int BoldWidth(const QString& Text) const
    {
        TBitmap Measure(1, 1);
        Measure.Canvas().Font().SetBold(true);
        return Measure.Canvas().TextWidth(Text);
    }

    TImage Image{PictureW, PictureH};
    TBitmap Original;
    std::unique_ptr<TSwitchScope> Scope;
};

TEST_F(SwitchScopeTest, StartsShownAsAnOffSwitch)
{
    ASSERT_TRUE(Scope->Visible());
    EXPECT_EQ(Scope->Name(), QString::fromUtf8("Переключатель "));
    EXPECT_EQ(Scope->Name().size(), 14);
    EXPECT_EQ(Scope->MaxValue(), 1);
    EXPECT_EQ(Scope->MinValue(), 0);
    EXPECT_EQ(Scope->Value(), 0);
    EXPECT_EQ(Scope->Style(), 0);
    // The blink timer exists from the start with a 500 ms period but runs only in the error state.
    ASSERT_NE(Scope->BlinkTimer(), nullptr);
    EXPECT_EQ(Scope->BlinkTimer()->interval(), 500);
    EXPECT_FALSE(Scope->BlinkTimer()->isActive());

    // The least width is 86; otherwise it is the name's regular width plus 12 pixels of margin.
    // The height adds 28 for the lamp row above the name.
    EXPECT_EQ(Scope->Width(), std::max(86, RegularWidth(Scope->Name()) + 12));
    EXPECT_EQ(Scope->Height(), RegularHeight(Scope->Name()) + 28);
    EXPECT_EQ(Scope->LampRect(), Rect(6, 6, 28, 22));
    EXPECT_EQ(Scope->FaceRect(), Rect(0, 0, Scope->Width(), Scope->Height()));

    // Raised panel, sunken silver lamp showing 0, the state word and the name.
    const int W = Scope->Width(), H = Scope->Height();
    // Raised panel: white on the left and top edges, black on the right and bottom. The sunken
    // lamp has the colours the other way round.
    EXPECT_EQ(At(0, H / 2), White);
    EXPECT_EQ(At(W / 2, 0), White);
    EXPECT_EQ(At(W - 1, H / 2), Black);
    EXPECT_EQ(At(W / 2, H - 1), Black);
    EXPECT_EQ(At(W - 5, 4), Panel);
    EXPECT_EQ(At(6, 14), Black) << "lamp's left edge";
    EXPECT_EQ(At(17, 6), Black) << "lamp's top edge";
    EXPECT_EQ(At(27, 14), White) << "lamp's right edge";
    EXPECT_EQ(At(17, 21), White) << "lamp's bottom edge";
    EXPECT_EQ(LampDiffers(Silver, QStringLiteral("0")), 0);
    EXPECT_EQ(StateDiffers(QStringLiteral("OFF")), 0);
    EXPECT_EQ(NameDiffers(), 0);
    ExpectPictureOutsideIntact();
}

// One value with the lamp colour, the number on the lamp and the state word it must produce.
struct LampCase {
    long double Value;
    TColor Lamp;
    const char* Number;
    const char* Word;  // null where a long number runs into the word's place
};

TEST_F(SwitchScopeTest, LampShowsStateColourAndRoundedValue)
{
    constexpr long double Inf = std::numeric_limits<long double>::infinity();
    // The smallest long double above 2 shows that the ERROR boundary is strict, since 2 itself is
    // ON.
    const long double JustAbove = std::nextafter(2.0L, 3.0L);
    const LampCase Cases[] = {
        {0, Silver, "0", "OFF"},
        {-0.0L, Silver, "0", "OFF"},
        {0.3L, Green, "0", "ON"},
        {0.5L, Green, "0", "ON"},  // halves go to the even neighbour
        {1.5L, Green, "2", "ON"},
        {1.2L, Green, "1", "ON"},
        {2, Green, "2", "ON"},  // the top of the range is still ON
        {JustAbove, Red, "2", "ERROR"},
        {52, Red, "52", "ERROR"},
        {-0.2L, Red, "0", "ERROR"},  // any negative value is an error
        {-3, Red, "-3", "ERROR"},
        {-2.5L, Red, "-2", "ERROR"},
        // Past the 32-bit range the number stops at the nearest limit.
        {2147483647.4L, Red, "2147483647", nullptr},
        {2147483647.5L, Red, "2147483647", nullptr},
        {1e12L, Red, "2147483647", nullptr},
        {Inf, Red, "2147483647", nullptr},
        {-2147483648.5L, Red, "-2147483648", nullptr},
        {-1e30L, Red, "-2147483648", nullptr},
        {-Inf, Red, "-2147483648", nullptr},
    };
    // With the range 0..2, the cases give three states. Exactly zero, of either sign, is OFF;
    // above zero up to 2 is ON; everything else is ERROR. The number is the value rounded with
    // halves to even and saturated to 32 bits, so 1.5 shows 2 and -2.5 shows -2.
    Scope->SetMaxValue(2);
    for (const LampCase& C : Cases) {
        SCOPED_TRACE(testing::Message() << "value " << double(C.Value));
        Scope->SetValue(-7);  // a different value, so every case draws
        Scope->SetValue(C.Value);
        ASSERT_TRUE(Scope->Visible());
        EXPECT_EQ(LampDiffers(C.Lamp, QString::fromLatin1(C.Number)), 0) << "lamp " << C.Number;
        if (C.Word) {
            EXPECT_EQ(StateDiffers(QString::fromLatin1(C.Word)), 0) << "state " << C.Word;
        }
        // The timer runs exactly while the lamp is red.
        EXPECT_EQ(Scope->BlinkTimer()->isActive(), C.Lamp == Red);
        EXPECT_EQ(NameDiffers(), 0);
        ExpectPictureOutsideIntact();
    }
}

TEST_F(SwitchScopeTest, ErrorBlinksByFlippingVisibility)
{
    // Nothing processes events here, so each BlinkTimerTimer call stands for one tick.
    QTimer* Timer = Scope->BlinkTimer();
    Scope->SetValue(5);
    ASSERT_TRUE(Timer->isActive());
    // A copy of the lit picture, so the second tick can be shown to redraw the identical image.
    const QImage Lit = Image.Picture().Image().copy();

    Scope->BlinkTimerTimer();
    EXPECT_FALSE(Scope->Visible());
    EXPECT_TRUE(PictureIntact()) << "the dark phase shows the picture";
    EXPECT_TRUE(Timer->isActive()) << "the timer runs on while hidden";

    Scope->BlinkTimerTimer();
    EXPECT_TRUE(Scope->Visible());
    EXPECT_TRUE(Image.Picture().Image() == Lit);
    EXPECT_TRUE(Timer->isActive());

    // Back in range: the next drawing stops the blinking with the switch shown.
    Scope->SetValue(0.5);
    EXPECT_TRUE(Scope->Visible());
    EXPECT_FALSE(Timer->isActive());
    EXPECT_EQ(LampDiffers(Green, QStringLiteral("0")), 0);
}

// A value set while hidden is stored but not drawn. The next tick shows the switch with the new
// state, and since that state is no longer an error, the drawing stops the timer.
TEST_F(SwitchScopeTest, ValueChangedInTheDarkPhaseShowsAtTheNextTick)
{
    QTimer* Timer = Scope->BlinkTimer();
    Scope->SetValue(-4);
    Scope->BlinkTimerTimer();
    ASSERT_FALSE(Scope->Visible());

    Scope->SetValue(0.7);
    EXPECT_TRUE(PictureIntact()) << "nothing is drawn while hidden";
    EXPECT_TRUE(Timer->isActive());

    Scope->BlinkTimerTimer();
    EXPECT_TRUE(Scope->Visible());
    EXPECT_EQ(LampDiffers(Green, QStringLiteral("1")), 0);
    EXPECT_FALSE(Timer->isActive()) << "blinking ends with the switch shown";
}

// An explicit hide does not stop a running timer, so the next tick shows the switch again, still
// red.
TEST_F(SwitchScopeTest, HidingABlinkingSwitchIsUndoneByTheNextTick)
{
    Scope->SetValue(3);
    Scope->SetVisible(false);
    EXPECT_TRUE(PictureIntact());
    ASSERT_TRUE(Scope->BlinkTimer()->isActive());
    Scope->BlinkTimerTimer();
    EXPECT_TRUE(Scope->Visible());
    EXPECT_EQ(LampDiffers(Red, QStringLiteral("3")), 0);
}

TEST_F(SwitchScopeTest, OnlyErrorRunsTheTimer)
{
    for (long double V : {0.0L, 0.25L, 1.0L, 0.0L}) {
        Scope->SetValue(V);
        EXPECT_FALSE(Scope->BlinkTimer()->isActive()) << double(V);
    }
    Scope->SetValue(1.0001L);
    EXPECT_TRUE(Scope->BlinkTimer()->isActive());
    // A hidden switch draws nothing, so a new value alone does not touch the timer.
    Scope->SetValue(0);
    ASSERT_FALSE(Scope->BlinkTimer()->isActive());
    // Hidden with the timer stopped, an error value cannot start the timer, because only a drawing
    // starts it.
    Scope->SetVisible(false);
    Scope->SetValue(-1);
    EXPECT_FALSE(Scope->BlinkTimer()->isActive());
}

TEST_F(SwitchScopeTest, EachDrawingRestartsTheBlinkPeriod)
{
    QTimer* Timer = Scope->BlinkTimer();
    Scope->SetValue(5);
    ASSERT_TRUE(Timer->isActive());
    // Let part of the period pass (no events are processed, so no tick can come).
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    // A remaining time below 500 after the sleep shows that part of the period has run. The
    // drawing that SetValue(6) makes restarts the timer, so more time remains afterwards.
    const int Before = Timer->remainingTime();
    ASSERT_GE(Before, 0);
    ASSERT_LT(Before, 500);

    Scope->SetValue(6);  // a new value in ERROR draws again
    EXPECT_TRUE(Timer->isActive());
    EXPECT_GT(Timer->remainingTime(), Before);
}

TEST_F(SwitchScopeTest, CompactIsLampAndNumberOnly)
{
    Scope->SetValue(1);
    Scope->SetCompact(true);
    // The compact size is fixed at 34 x 28 whatever the name: the lamp at 6..28 plus its margins.
    EXPECT_EQ(Scope->Width(), 34);
    EXPECT_EQ(Scope->Height(), 28);
    EXPECT_EQ(Scope->FaceRect(), Rect(0, 0, 34, 28));
    EXPECT_EQ(Scope->BoundsRect(), Rect(X0, Y0, X0 + 34, Y0 + 28));
    EXPECT_EQ(LampDiffers(Green, QStringLiteral("1")), 0);
    // (30, 14) lies right of the lamp and (16, 24) below it; both must show the plain panel.
    EXPECT_EQ(At(30, 14), Panel);
    EXPECT_EQ(At(16, 24), Panel) << "no name below the lamp";
    ExpectPictureOutsideIntact();

    Scope->SetValue(-1);
    EXPECT_EQ(LampDiffers(Red, QStringLiteral("-1")), 0);
    ExpectPictureOutsideIntact();

    // Leaving the compact look lays the switch out again from the name and draws the state word
    // and name.
    Scope->SetCompact(false);
    EXPECT_GE(Scope->Width(), 86);
    EXPECT_GT(Scope->Height(), 28);
    EXPECT_EQ(StateDiffers(QStringLiteral("ERROR")), 0);
    EXPECT_EQ(NameDiffers(), 0);
    ExpectPictureOutsideIntact();
}

TEST_F(SwitchScopeTest, WidthFollowsTheName)
{
    // The names run from narrow ones, and an empty one, that stay at the least width up to a long
    // name whose width plus 12 passes 86.
    const struct {
        const char* Name;
    } Cases[] = {{"A"}, {""}, {"Насос"}, {"Переключатель насоса подпитки"}, {"Задвижка на обратном трубопроводе №3"}};
    for (const auto& C : Cases) {
        const QString Name = QString::fromUtf8(C.Name);
        SCOPED_TRACE(C.Name);
        Scope->SetName(Name);
        const int NameW = RegularWidth(Name);
        EXPECT_EQ(Scope->Width(), NameW + 12 > 86 ? NameW + 12 : 86);
        EXPECT_EQ(Scope->Height(), RegularHeight(Name) + 28);
        EXPECT_TRUE(Scope->Visible());
        EXPECT_EQ(NameDiffers(), 0);
        ExpectPictureOutsideIntact();
    }
    // A name too wide for the least width was part of the table.
    EXPECT_GT(RegularWidth(QString::fromUtf8(Cases[4].Name)) + 12, 86);
}

// The layout measures the name with the font the last drawing left on the work bitmap: regular
// after a full drawing, bold after a compact one. So leaving the compact look lays the switch out
// by the bold width, and only the next layout goes back to the regular one. Kept on purpose:
// a switch must come out the same size after the same steps as it always has.
TEST_F(SwitchScopeTest, LayoutMeasuresWithTheFontOfTheLastDrawing)
{
    const QString Long = QString::fromUtf8("Задвижка на обратном трубопроводе №3");
    const QString Other = QString::fromUtf8("Задвижка на прямом трубопроводе №3");
    const int Regular = RegularWidth(Long) + 12;
    const int Bold = BoldWidth(Long) + 12;
    // Both wider than the least width, and apart, so the sequence below tells the fonts apart.
    ASSERT_GT(Regular, 86);
    ASSERT_GT(Bold, Regular);
    ASSERT_GT(RegularWidth(Other) + 12, 86);
    ASSERT_NE(RegularWidth(Other), BoldWidth(Other));

    Scope->SetName(Long);
    EXPECT_EQ(Scope->Width(), Regular);
    Scope->SetCompact(true);
    EXPECT_EQ(Scope->Width(), 34);
    Scope->SetCompact(false);
    EXPECT_EQ(Scope->Width(), Bold) << "measured with the bold font of the compact drawing";
    EXPECT_EQ(Scope->FaceRect(), Rect(0, 0, Bold, Scope->Height()));
    EXPECT_EQ(NameDiffers(), 0);
    ExpectPictureOutsideIntact();

    // The full drawing that followed left the regular font again.
    Scope->SetName(Other);
    // The new name forces a layout, which now measures with the regular font; setting Long again
    // then gives its regular width back.
    EXPECT_EQ(Scope->Width(), RegularWidth(Other) + 12);
    Scope->SetName(Long);
    EXPECT_EQ(Scope->Width(), Regular);
    ExpectPictureOutsideIntact();
}

// Style 3 changes nothing that can be seen here: the bounds and every picture pixel stay as
// before.
TEST_F(SwitchScopeTest, StyleLaysOutTheSameWay)
{
    const QImage Before = Image.Picture().Image().copy();
    const TRect Bounds = Scope->BoundsRect();
    Scope->SetStyle(3);
    EXPECT_EQ(Scope->BoundsRect(), Bounds);
    EXPECT_TRUE(Scope->Visible());
    EXPECT_TRUE(Image.Picture().Image() == Before);
}

// Layout changes on a hidden switch must not draw it, so the picture stays the original.
TEST_F(SwitchScopeTest, HiddenSwitchStaysHiddenAcrossLayoutChanges)
{
    Scope->SetVisible(false);
    ASSERT_TRUE(PictureIntact());
    Scope->SetName(QStringLiteral("Клапан"));
    Scope->SetCompact(true);
    EXPECT_FALSE(Scope->Visible());
    EXPECT_TRUE(PictureIntact());
}

TEST_F(SwitchScopeTest, TransparentSwitchHasNoPanel)
{
    // Transparent drops the panel fill and bevel, so corner, edge and panel pixels show the
    // picture. The lamp and its sunken edge are still drawn.
    Scope->SetTransparent(true);
    const int W = Scope->Width(), H = Scope->Height();
    for (auto [X, Y] : {std::pair{0, 0}, {W - 1, H - 1}, {W - 5, 4}, {W / 2, H - 1}, {1, H / 2}})
        EXPECT_EQ(At(X, Y), OriginalAt(X, Y)) << X << "," << Y;
    EXPECT_EQ(LampDiffers(Silver, QStringLiteral("0")), 0);
    EXPECT_EQ(At(6, 14), Black);
    EXPECT_EQ(At(27, 14), White);
}

// Runs both phases: shown with the timer running, and hidden by a tick. Destroying the switch must
// delete its timer, which the QPointer detects because it nulls when the QTimer is destroyed. It
// must also leave the picture as it was. processEvents lets anything queued run before the picture
// is compared.
TEST_F(SwitchScopeTest, DestroyingABlinkingSwitchFreesTheTimerAndThePicture)
{
    for (bool DarkPhase : {false, true}) {
        SCOPED_TRACE(DarkPhase ? "hidden by the blink" : "shown");
        // The fixture's switch is removed first, so the picture is the original again and the new
        // switch at (120, 60) starts from a clean background.
        Scope.reset();
        ASSERT_TRUE(PictureIntact());
        Scope = std::make_unique<TSwitchScope>(&Image, 120, 60);
        Scope->SetValue(-2);
        if (DarkPhase)
            Scope->BlinkTimerTimer();
        QPointer<QTimer> Timer = Scope->BlinkTimer();
        ASSERT_TRUE(Timer->isActive());

        Scope.reset();
        EXPECT_TRUE(Timer.isNull()) << "the timer dies with the switch";
        QCoreApplication::processEvents();
        EXPECT_TRUE(PictureIntact());
    }
}

}  // namespace
