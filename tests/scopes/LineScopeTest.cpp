/*
 * Tests TLineScope, a bar indicator that is shown as soon as it is built, here on a 420x220 random
 * picture at (30,40). The tests check the default layout of lamp, bar, scale marks, value text and
 * name, the zone colours of the lamp and segment under each control mode, and the rounding and
 * clamping of the segment's end. They also cover the zero mark, the formatting of the value text,
 * and the compact and transparent looks. Throughout, no picture pixel outside the indicator may
 * change, and the picture must be restored in full on hiding or destruction. The fixture pins the
 * default locale to C and restores the system locale in TearDown.
 */
#include "ScopeTestSupport.h"

#include "scopes/LineScope03.h"
#include "scopes/ScopeUTL.h"

#include <QColor>
#include <QLocale>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

using namespace scopetest;

namespace {

// The panel's face colour; an empty bar also keeps it.
constexpr TColor Face = RGBColor(200, 220, 240);
constexpr TColor Black = RGBColor(0, 0, 0);
constexpr TColor White = RGBColor(255, 255, 255);
// The colour of the lamp and segment for a value outside the range, which is also the standard red
// of the scale marks.
constexpr TColor OutOfRange = RGBColor(255, 0, 0);
// Lamp and segment colours of the four zones.
constexpr TColor MediumPositive = RGBColor(100, 255, 100);
constexpr TColor MediumNegative = RGBColor(100, 100, 255);
constexpr TColor MediumWarning = RGBColor(255, 255, 0);
constexpr TColor MediumAlarm = RGBColor(255, 100, 100);

class LineScopeTest : public ::testing::Test {
protected:
    static constexpr int PictureW = 420;
    static constexpr int PictureH = 220;
    static constexpr int X0 = 30;
    static constexpr int Y0 = 40;

    void SetUp() override
    {
        // The C locale fixes the decimal separator as '.' for the value text; a test that needs
        // another locale sets it and then resets it.
        QLocale::setDefault(QLocale::c());
        Image.Picture().SetSize(PictureW, PictureH);
        FillRandom(Image, 6);
        // The copy is taken before the indicator is built, because building it already draws on
        // the picture.
        Original.Assign(Image.Picture());
        Scope = std::make_unique<TLineScope>(&Image, X0, Y0);
    }
    void TearDown() override
    {
        // The indicator is destroyed first, so its write-back happens before the locale is
        // restored.
        Scope.reset();
        QLocale::setDefault(QLocale::system());
    }

    // A pixel of the indicator, in its own coordinates.
    TColor At(int X, int Y) const { return Image.Picture().Pixel(Scope->Left() + X, Scope->Top() + Y); }
    TColor PictureAt(int X, int Y) const { return Image.Picture().Pixel(X, Y); }
    // Integer division picks the bar's middle row; for a bar 8 rows high it is Top+4.
    int MidRow() const { return (Scope->BarRect().Top + Scope->BarRect().Bottom) / 2; }
    // The scale marks are drawn 4 rows below the bar's bottom edge.
    int MarkRow() const { return Scope->BarRect().Bottom + 4; }

    // Leads the range to Min..Max without ever passing through an empty range. For example, moving
    // from 0..50 to -50..0 gives 0..1, then -50..1, then -50..0, whereas setting the maximum to 0
    // first would give the refused range 0..0.
    void SetRange(long double Min, long double Max)
    {
        // Widen first so neither call is refused as an empty range.
        Scope->SetMaxValue(std::max<long double>(Max, 1));
        Scope->SetMinValue(Min);
        Scope->SetMaxValue(Max);
    }
    void SetAllBounds()
    {
        // The positive side gets its inner bound at 35 and its outer bound at 45, and the negative
        // side mirrors them at -35 and -45.
        SetRange(-50, 50);
        Scope->SetEndPosBound(45);
        Scope->SetBegPosBound(35);
        Scope->SetEndNegBound(-45);
        Scope->SetBegNegBound(-35);
    }

    // Every picture pixel outside the indicator is as it was.
    void ExpectPictureOutsideIntact() const
    {
        EXPECT_EQ(CountChangedOutside(Image.Picture().Image(), Original.Image(), Scope->BoundsRect()), 0)
            << "picture pixels changed outside the indicator";
    }
    bool PictureIntact() const { return Image.Picture().Image() == Original.Image(); }
    // The user's picture under a pixel of the indicator.
    TColor OriginalAt(int X, int Y) const { return Original.Pixel(Scope->Left() + X, Scope->Top() + Y); }

    // Runs of non-face pixels along the row of scale marks, and the x of the last one's start.
    std::vector<int> MarkStarts() const
    {
        std::vector<int> Starts;
        bool InMark = false;
        for (int X = 1; X < Scope->Width() - 1; ++X) {
            const bool Mark = At(X, MarkRow()) != Face;
            if (Mark && !InMark)
                Starts.push_back(X);
            InMark = Mark;
        }
        return Starts;
    }

    // The value text as our font renders it on the face, compared over the text's line.
    void ExpectValueText(const QString& Text) const
    {
        // The expected text is drawn on a fresh bitmap of the indicator's size filled with the
        // face colour, at the same origin. The comparison covers only the text's rows, from the
        // text's x to just inside the right edge.
        TBitmap Reference(Scope->Width(), Scope->Height());
        Reference.Image().fill(QColor(200, 220, 240));
        Reference.Canvas().TextOut(Scope->ValueTextX(), Scope->ValueTextY(), Text);
        int Wrong = 0;
        for (int Y = Scope->ValueTextY(); Y < Scope->ValueTextBottom(); ++Y)
            for (int X = Scope->ValueTextX(); X < Scope->Width() - 1; ++X)
                if (At(X, Y) != Reference.Pixel(X, Y))
                    ++Wrong;
        EXPECT_EQ(Wrong, 0) << "value text differs from " << Text.toStdString();
    }

    TImage Image{PictureW, PictureH};
    TBitmap Original;
    std::unique_ptr<TLineScope> Scope;
};

TEST_F(LineScopeTest, StartsShownWithItsDefaults)
{
    ASSERT_TRUE(Scope->Visible());
    ASSERT_FALSE(Scope->Name().isEmpty());
    EXPECT_EQ(Scope->Name().at(0).unicode(), 75) << "the first letter is the Latin K";
    for (qsizetype I = 1; I < Scope->Name().size(); ++I) {
        const QChar Ch = Scope->Name().at(I);
        EXPECT_TRUE(Ch == u' ' || Ch.script() == QChar::Script_Cyrillic) << "letter " << I;
    }
    EXPECT_EQ(Scope->Name().size(), 17);
    EXPECT_EQ(Scope->Units(), QString::fromUtf8(" ед. "));
    EXPECT_EQ(Scope->MinValue(), -100);
    EXPECT_EQ(Scope->MaxValue(), 100);
    EXPECT_EQ(Scope->Value(), 0);
    EXPECT_FALSE(Scope->Compact());
    EXPECT_FALSE(Scope->Transparent());

    TCanvas& Measure = Scope->WorkBitmap().Canvas();
    const int TextH = Measure.TextHeight(QStringLiteral("0"));
    // The bar sits 4 pixels below whichever is lower, the lamp's bottom at 18 or the text line's
    // bottom at 4+TextH. With TextH 13 that gives max(18,17)+4 = 22, so the bar covers rows 22 to
    // 30.
    const int BarTop = std::max(18, 4 + TextH) + 4;
    EXPECT_EQ(Scope->LampRect(), Rect(4, 4, 18, 18));
    EXPECT_EQ(Scope->BarRect(), Rect(4, BarTop, 196, BarTop + 8));
    // The room for the value text is fixed by measuring a sample string, not the current value.
    EXPECT_EQ(Scope->ValueTextRight(), 22 + Measure.TextWidth(QString::fromUtf8(" 123,123   ед. ")));
    EXPECT_EQ(Scope->Width(), std::max(204, Scope->ValueTextRight() + 4));
    // Below the bar come 10 rows for the marks, the name's text line and an 8-pixel margin.
    EXPECT_EQ(Scope->Height(), BarTop + 8 + 10 + TextH + 8);
    EXPECT_EQ(Scope->PanelRect(), Rect(0, 0, Scope->Width(), Scope->Height()));
    EXPECT_EQ(Scope->BoundsRect(), Rect(X0, Y0, X0 + Scope->Width(), Y0 + Scope->Height()));
    // The bar covers x 4 to 196, which is 192 pixels for a range of 200 units, so 0.96 pixels per
    // unit. Zero then lands at 4 + 100*0.96 = 100.
    EXPECT_EQ(Scope->PixelsPerUnit(), 192.0L / 200.0L);
    EXPECT_EQ(Scope->ZeroX(), 100);

    // Raised panel: white top and left edge, black bottom and right edge, face inside.
    EXPECT_EQ(At(0, 0), White);
    EXPECT_EQ(At(0, Scope->Height() - 2), White);
    EXPECT_EQ(At(Scope->Width() - 2, 0), White);
    EXPECT_EQ(At(Scope->Width() - 1, 1), Black);
    EXPECT_EQ(At(1, Scope->Height() - 1), Black);
    EXPECT_EQ(At(Scope->Width() - 3, 2), Face);
    // (11,11) lies inside the lamp rectangle 4..18.
    EXPECT_EQ(At(11, 11), MediumPositive) << "lamp of a normal positive value";
    ExpectPictureOutsideIntact();
}

TEST_F(LineScopeTest, StyleDoesNotChangeTheLayout)
{
    const TRect Bounds = Scope->BoundsRect();
    const TRect Bar = Scope->BarRect();
    const QImage Before = Image.Picture().Image().copy();
    Scope->SetStyle(3);
    EXPECT_EQ(Scope->BoundsRect(), Bounds);
    EXPECT_EQ(Scope->BarRect(), Bar);
    // The picture is compared whole, so the style change must also leave every drawn pixel
    // unchanged.
    EXPECT_TRUE(Image.Picture().Image() == Before);
}

struct ZoneCase {
    TValueControl Mode;
    long double Value;
    TColor Expected;
};

TEST_F(LineScopeTest, LampAndSegmentTakeTheZoneColour)
{
    // In threshold mode, values under 35 in size take the sign colour, 35 up to 45 are a warning,
    // 45 and above are an alarm, and values beyond the ±50 range are out of range. Tolerance mode
    // inverts this: only the 35 to 45 band on either side is normal and the rest is an alarm. With
    // vcOff only the sign counts.
    const ZoneCase Cases[] = {
        {vcThreshold, 20, MediumPositive},  {vcThreshold, -20, MediumNegative}, {vcThreshold, 40, MediumWarning},
        {vcThreshold, -40, MediumWarning},  {vcThreshold, 47, MediumAlarm},     {vcThreshold, -47, MediumAlarm},
        {vcThreshold, 60, OutOfRange},      {vcThreshold, -60, OutOfRange},     {vcTolerance, 40, MediumPositive},
        {vcTolerance, -40, MediumNegative}, {vcTolerance, 20, MediumAlarm},     {vcTolerance, -20, MediumAlarm},
        {vcOff, 47, MediumPositive},        {vcOff, -47, MediumNegative},
    };
    SetAllBounds();
    for (const ZoneCase& C : Cases) {
        SCOPED_TRACE(testing::Message() << "mode " << int(C.Mode) << " value " << double(C.Value));
        Scope->SetControlMode(C.Mode);
        Scope->SetValue(C.Value);
        EXPECT_EQ(At(11, 11), C.Expected) << "lamp";
        // Halfway along the segment, well clear of the zero mark and the end line.
        const int L = Scope->ValueToPixels(C.Value);
        // L/2 from ZeroX is the segment's middle, well away from both the zero mark and the end
        // line.
        const int Mid = C.Value >= 0 ? Scope->ZeroX() + L / 2 : Scope->ZeroX() - L / 2;
        EXPECT_EQ(At(Mid, MidRow()), C.Expected) << "segment";
        // The other side of the zero mark keeps the empty bar's face.
        const int Other = C.Value >= 0 ? Scope->ZeroX() - L / 2 : Scope->ZeroX() + L / 2;
        EXPECT_EQ(At(Other, MidRow()), Face);
    }
}

struct EndCase {
    long double Value;
    int End;  // x of the end line in the indicator's pixels
};

TEST_F(LineScopeTest, SegmentEndsAtTheRoundedLength)
{
    // One pixel per unit, so every half rounds to the even neighbour.
    const EndCase Cases[] = {
        {2.5L, 102},  {3.5L, 104},  {-2.5L, 98},  {-3.5L, 96},  {50.5L, 150},
        {51.5L, 152}, {-50.5L, 50}, {10.4L, 110}, {10.6L, 111},
    };
    // A range of 192 units over the 192-pixel bar gives exactly one pixel per unit, with zero at
    // 4+96 = 100. So 2.5 rounds to 2 and ends at 102, while 10.6 rounds to 11 and ends at 111.
    SetRange(-96, 96);
    ASSERT_EQ(Scope->PixelsPerUnit(), 1);
    ASSERT_EQ(Scope->ZeroX(), 100);
    for (const EndCase& C : Cases) {
        SCOPED_TRACE(testing::Message() << "value " << double(C.Value));
        Scope->SetValue(C.Value);
        const TColor Zone = C.Value >= 0 ? MediumPositive : MediumNegative;
        const int Outward = C.Value >= 0 ? 1 : -1;
        EXPECT_EQ(At(C.End, MidRow()), Black) << "end line";
        EXPECT_EQ(At(C.End + Outward, MidRow()), Face) << "beyond the end";
        // The two-pixel zero mark hides the segment's first pixels.
        if (std::abs(C.End - Outward - Scope->ZeroX()) > 1) {
            EXPECT_EQ(At(C.End - Outward, MidRow()), Zone) << "last pixel of the segment";
        }
        // The end line fills the bar from Top+1 to Bottom-2, inside the bar's outline.
        EXPECT_EQ(At(C.End, Scope->BarRect().Top + 1), Black) << "end line spans the bar";
        EXPECT_EQ(At(C.End, Scope->BarRect().Bottom - 2), Black);
    }
}

TEST_F(LineScopeTest, SegmentIsClampedToTheBar)
{
    SetRange(-50, 50);
    const TRect Bar = Scope->BarRect();
    // Inside is the pixel next to the clamped end, and Outside lies two pixels past the bar's
    // edge.
    const struct {
        long double Value;
        int Inside;
        int Outside;
        int End;
    } Cases[] = {
        {1000, Bar.Right - 1, Bar.Right + 2, Bar.Right},
        {50.0001L, Bar.Right - 1, Bar.Right + 2, Bar.Right},
        {std::numeric_limits<long double>::infinity(), Bar.Right - 1, Bar.Right + 2, Bar.Right},
        {-1000, Bar.Left + 1, Bar.Left - 2, Bar.Left},
        {-1e300L, Bar.Left + 1, Bar.Left - 2, Bar.Left},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << "value " << double(C.Value));
        Scope->SetValue(C.Value);
        EXPECT_EQ(At(C.Inside, MidRow()), OutOfRange);
        EXPECT_EQ(At(C.End, MidRow()), Black);
        EXPECT_EQ(At(C.Outside, MidRow()), Face) << "the segment runs past the bar";
        EXPECT_EQ(At(11, 11), OutOfRange) << "lamp";
        ExpectPictureOutsideIntact();
    }
}

TEST_F(LineScopeTest, ValueTextShowsTheTrueValue)
{
    SetRange(-50, 50);
    const struct {
        long double Value;
        const char* Text;
    } Cases[] = {
        {0, "  0.000  ед.  "},
        {-12.5L, " -12.500  ед.  "},
        {1000, " 1000.000  ед.  "},  // clamped bar, true text
        {-1000, " -1000.000  ед.  "},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Text);
        Scope->SetValue(C.Value);
        ExpectValueText(QString::fromUtf8(C.Text));
    }
    // The user's decimal separator.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    Scope->SetValue(-12.25L);
    ExpectValueText(QString::fromUtf8(" -12,250  ед.  "));
    QLocale::setDefault(QLocale::c());

    // The text has no room of its own beyond the sample: a long value does not move the layout.
    const TRect Bounds = Scope->BoundsRect();
    // A value far wider than the sample must not change the bounds.
    Scope->SetValue(123456789);
    EXPECT_EQ(Scope->BoundsRect(), Bounds);
    ExpectPictureOutsideIntact();
}

TEST_F(LineScopeTest, ZeroMarkStandsAtZeroX)
{
    const struct {
        long double Min, Max;
        int ZeroX;
    } Cases[] = {
        {-100, 100, 100}, {-96, 96, 100}, {-50, 50, 100},
        {0, 50, 4},       {-50, 0, 196},  {-20, 80, 42},  // 20 * 1.92 = 38.4 -> 38
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << double(C.Min) << ".." << double(C.Max));
        SetRange(C.Min, C.Max);
        EXPECT_EQ(Scope->ZeroX(), C.ZeroX);
        const TRect Bar = Scope->BarRect();

        // Value 0: the end line and the zero mark coincide and nothing is filled.
        Scope->SetValue(0);
        // At value 0 the whole column at ZeroX is black, from the bar's top to its bottom.
        for (int Y = Bar.Top; Y < Bar.Bottom; ++Y)
            EXPECT_EQ(At(C.ZeroX, Y), Black) << "row " << Y;
        // Columns three pixels to each side are checked only if they lie strictly inside the bar's
        // outline.
        for (int X : {C.ZeroX - 3, C.ZeroX + 3})
            if (X > Bar.Left && X < Bar.Right - 1) {
                EXPECT_EQ(At(X, MidRow()), Face) << "x " << X;
            }

        // With the end line elsewhere, the zero mark alone keeps ZeroX black over the filling.
        Scope->SetValue(C.Max > 0 ? C.Max / 2 : C.Min / 2);
        ASSERT_GT(Scope->ValueToPixels(Scope->Value()), 3);
        for (int Y = Bar.Top + 1; Y < Bar.Bottom - 1; ++Y)
            EXPECT_EQ(At(C.ZeroX, Y), Black) << "row " << Y;
    }
}

TEST_F(LineScopeTest, OneSidedRangeDrawsNoSegmentOnTheMissingSide)
{
    SetRange(0, 50);
    // The value lies outside 0..50, so the lamp shows out of range, yet no segment is drawn to the
    // left of zero.
    Scope->SetValue(-30);
    EXPECT_EQ(At(11, 11), OutOfRange);
    // The scan starts 3 pixels in to skip the zero mark on the bar's left edge; the mirrored scan
    // below stops 3 pixels short of the right edge.
    for (int X = Scope->BarRect().Left + 3; X < Scope->BarRect().Right - 1; ++X)
        ASSERT_EQ(At(X, MidRow()), Face) << "x " << X;

    SetRange(-50, 0);
    Scope->SetValue(30);
    for (int X = Scope->BarRect().Left + 1; X < Scope->BarRect().Right - 3; ++X)
        ASSERT_EQ(At(X, MidRow()), Face) << "x " << X;
}

// Zone of a scale value with all four bounds set, in the standard palette.
TColor StandardZone(TValueControl Mode, long double V)
{
    // The marks use the standard palette rather than the lamp colours. In threshold mode ±35 and
    // ±45 are inclusive bounds; in tolerance mode only the bands 35 up to but excluding 45, and
    // above -45 up to -35, are normal.
    const TColor Green = RGBColor(0, 128, 0), Blue = RGBColor(0, 0, 255);
    const TColor Yellow = RGBColor(255, 255, 0), Red = RGBColor(255, 0, 0);
    if (Mode == vcThreshold) {
        if (V <= -45 || V >= 45)
            return Red;
        if (V <= -35 || V >= 35)
            return Yellow;
        return V < 0 ? Blue : Green;
    }
    if (Mode == vcTolerance) {
        if (V >= 35 && V < 45)
            return Green;
        if (V > -45 && V <= -35)
            return Blue;
        return Red;
    }
    return V < 0 ? Blue : Green;
}

TEST_F(LineScopeTest, ThirtyThreeScaleMarksInZoneColours)
{
    SetAllBounds();
    for (TValueControl Mode : {vcOff, vcThreshold, vcTolerance}) {
        SCOPED_TRACE(testing::Message() << "mode " << int(Mode));
        Scope->SetControlMode(Mode);
        const std::vector<int> Starts = MarkStarts();
        // The 192-pixel bar with marks 6 pixels apart gives 32 intervals and therefore 33 marks.
        ASSERT_EQ(Starts.size(), 33u);
        for (int I = 0; I < 33; ++I) {
            // A 2-pixel pen may spread a mark one pixel to the left.
            const int X = 4 + 6 * I;
            EXPECT_GE(Starts[I], X - 1);
            EXPECT_LE(Starts[I], X);
            // Each mark stands for a step of 100/32 = 3.125 units; mark 16 is at x 100 with value
            // 0.
            const long double V = -50 + I * 100.0L / 32;
            EXPECT_EQ(At(X, MarkRow()), StandardZone(Mode, V)) << "mark " << I << " at " << double(V);
            EXPECT_EQ(At(X, MarkRow() + 1), StandardZone(Mode, V));
        }
    }
}

TEST_F(LineScopeTest, ScaleOfAnEndlessRangeIsLeftOut)
{
    // Nothing can be placed on it; drawing must still end.
    Scope->SetMaxValue(std::numeric_limits<long double>::infinity());
    Scope->SetValue(5);
    // An infinite range gives zero pixels per unit, and the test requires the scale to be left
    // out.
    EXPECT_EQ(Scope->PixelsPerUnit(), 0);
    EXPECT_TRUE(MarkStarts().empty());
    ExpectPictureOutsideIntact();
}

TEST_F(LineScopeTest, CompactLayoutIsLampAndValueOnly)
{
    const int FullW = Scope->Width();
    const int FullH = Scope->Height();
    Scope->SetValue(-30);
    Scope->SetCompact(true);

    TCanvas& Measure = Scope->WorkBitmap().Canvas();
    const int TextH = Measure.TextHeight(QStringLiteral("0"));
    // The compact look keeps only the width up to the value text's right edge, plus 4.
    EXPECT_EQ(Scope->Width(), Scope->ValueTextRight() + 4);
    // Its height is the lamp or the text line, whichever is lower, plus a 4-pixel margin.
    EXPECT_EQ(Scope->Height(), std::max(18, 4 + TextH) + 4);
    EXPECT_LT(Scope->Height(), FullH);
    ExpectPictureOutsideIntact();

    EXPECT_EQ(At(11, 11), MediumNegative);
    ExpectValueText(QString::fromUtf8(" -30.000  ед.  "));
    // Inside the panel's edges there is only face, the lamp and the value text.
    int Stray = 0;
    for (int Y = 1; Y < Scope->Height() - 1; ++Y)
        for (int X = 1; X < Scope->Width() - 1; ++X) {
            // The text region is open to the right, up to the inner edge.
            const bool InLamp = X >= 4 && X < 18 && Y >= 4 && Y < 18;
            const bool InText = X >= Scope->ValueTextX() && Y >= Scope->ValueTextY() && Y < Scope->ValueTextBottom();
            if (!InLamp && !InText && At(X, Y) != Face)
                ++Stray;
        }
    EXPECT_EQ(Stray, 0);

    // A value far longer than the sample is cut at the edge, never drawn past it.
    Scope->SetValue(-123456789);
    ExpectPictureOutsideIntact();

    Scope->SetCompact(false);
    // Leaving the compact look restores the full size and the full scale.
    EXPECT_EQ(Scope->Width(), FullW);
    EXPECT_EQ(Scope->Height(), FullH);
    EXPECT_EQ(MarkStarts().size(), 33u);
}

TEST_F(LineScopeTest, TransparentLooksLeaveThePictureAroundTheFigures)
{
    Scope->SetTransparent(true);
    const int W = Scope->Width();
    const int H = Scope->Height();
    // Panel corners and edges are the picture's own pixels.
    for (auto [X, Y] : {std::pair{0, 0}, {W - 1, 0}, {0, H - 1}, {W - 1, H - 1}, {W - 3, 2}, {W - 2, MidRow()}})
        EXPECT_EQ(At(X, Y), OriginalAt(X, Y)) << X << "," << Y;
    // The figures are still there.
    EXPECT_EQ(At(11, 11), MediumPositive);
    EXPECT_EQ(At(Scope->BarRect().Left + 20, MidRow()), Face) << "empty bar keeps its face";
    EXPECT_EQ(At(Scope->ZeroX(), MidRow()), Black);
    // Under the default vcOff mode, the mark at 4 stands for -50 and is blue, and the mark at 196
    // stands for +50 and is green.
    EXPECT_EQ(At(4, MarkRow()), RGBColor(0, 0, 255));
    EXPECT_EQ(At(196, MarkRow()), RGBColor(0, 128, 0));
    // Between two marks the picture shows.
    EXPECT_EQ(At(8, MarkRow()), OriginalAt(8, MarkRow()));

    Scope->SetTransparent(false);
    EXPECT_EQ(At(0, 0), White);
    EXPECT_EQ(At(W - 3, 2), Face);
}

TEST_F(LineScopeTest, EmptyNameEndsTheLayoutBelowTheMarks)
{
    Scope->SetName(QString());
    // Without a name the height ends 10 rows below the bar, leaving out the name's line and its
    // margin, and the bar keeps its default end at 196.
    EXPECT_EQ(Scope->Height(), Scope->BarRect().Bottom + 10);
    EXPECT_EQ(Scope->BarRect().Right, 196);
    ExpectPictureOutsideIntact();
}

TEST_F(LineScopeTest, LongNameLengthensTheBar)
{
    const QString Long = QString::fromUtf8("Давление в магистрали подачи теплоносителя, контур №2");
    TCanvas& Measure = Scope->WorkBitmap().Canvas();
    ASSERT_GT(Measure.TextWidth(Long), 240) << "the name must be wider than the default bar";
    SetRange(-50, 50);
    Scope->SetName(Long);

    // The name's right edge is its text width plus a 4-pixel margin on each side; the width adds 4
    // more, and the bar ends 8 pixels before the width.
    const int NameRight = 4 + Measure.TextWidth(Long) + 4;
    EXPECT_EQ(Scope->NameRight(), NameRight);
    EXPECT_EQ(Scope->Width(), NameRight + 4);
    const TRect Bar = Scope->BarRect();
    EXPECT_EQ(Bar.Right, Scope->Width() - 8);
    const int Length = Bar.Right - Bar.Left;
    // The scale is recalculated from the longer bar, so the range -50..50 still spans it.
    EXPECT_EQ(Scope->PixelsPerUnit(), Length / 100.0L);
    EXPECT_EQ(Scope->ZeroX(), Bar.Left + Round32(50 * (Length / 100.0L)));
    ExpectPictureOutsideIntact();

    // The bar's outline and a full-range segment reach the new end.
    SetRange(0, 100);
    // With 0..100, zero sits on the bar's left edge, and value 100 fills up to Right-1 with its
    // end line at Right.
    EXPECT_EQ(Scope->ZeroX(), Bar.Left);
    Scope->SetValue(100);
    EXPECT_EQ(At(Bar.Right - 1, Bar.Top), Black);
    EXPECT_EQ(At(Bar.Right - 1, MidRow()), MediumPositive);
    EXPECT_EQ(At(Bar.Right, MidRow()), Black);
    EXPECT_EQ(At(Bar.Right + 2, MidRow()), Face);

    // Marks follow the bar six pixels apart, up to its end.
    const std::vector<int> Starts = MarkStarts();
    // Marks 6 pixels apart give at least Length/6 and at most Length/6+1 runs.
    ASSERT_GE(Starts.size(), size_t(Length / 6));
    EXPECT_LE(Starts.size(), size_t(Length / 6 + 1));
    EXPECT_GE(Starts.front(), Bar.Left - 1);
    EXPECT_LE(Starts.front(), Bar.Left);
    EXPECT_LE(Starts.back(), Bar.Right);
    EXPECT_GE(Starts.back(), Bar.Right - 6);
}

TEST_F(LineScopeTest, DestroyingWritesThePictureBack)
{
    const struct {
        bool Compact;
        bool Transparent;
        long double Value;
    } Cases[] = {{false, false, 0}, {true, false, -20}, {false, true, 500}, {true, true, 3}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.Compact << C.Transparent << double(C.Value));
        // The fixture's indicator is destroyed first, and its write-back must leave the picture
        // intact before each new indicator is built.
        Scope.reset();
        ASSERT_TRUE(PictureIntact());
        Scope = std::make_unique<TLineScope>(&Image, 60, 70);
        Scope->SetCompact(C.Compact);
        Scope->SetTransparent(C.Transparent);
        Scope->SetValue(C.Value);
        // The move after the setters makes the write-back cover both the old and the new place.
        Scope->SetPosition(100, 90);
        ASSERT_FALSE(PictureIntact());
        Scope.reset();
        EXPECT_TRUE(PictureIntact());
    }
}

TEST_F(LineScopeTest, HiddenIndicatorLeavesThePictureAlone)
{
    Scope->SetVisible(false);
    EXPECT_TRUE(PictureIntact());
    // Each setter runs while hidden and must leave the picture untouched.
    Scope->SetValue(42);
    Scope->SetCompact(true);
    Scope->SetName(QStringLiteral("X"));
    Scope->SetUnits(QStringLiteral("kPa"));
    EXPECT_TRUE(PictureIntact());
    Scope->SetVisible(true);
    // Showing again draws the stored value 42, which is positive, in the normal positive colour.
    EXPECT_EQ(At(11, 11), MediumPositive);
}

}  // namespace
