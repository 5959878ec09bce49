// The test signal and the placement of the indicator with the mouse.
#include "WorkbenchFixture.h"

#include "graphics/TBitmap.h"
#include "graphics/TCanvas.h"
#include "scopes/SwitchScope03.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <cmath>
#include <random>

class MouseSignalTest : public WorkbenchTest {
protected:
    void SetUp() override
    {
        WorkbenchTest::SetUp();
        OpenWindow();
        Loaded = Picture();
    }

    // Mouse events as the view receives them; Held: the buttons down after the event.
    void Press(Qt::MouseButton Button, QPoint P) { Send(QEvent::MouseButtonPress, Button, P, Button); }
    void Release(Qt::MouseButton Button, QPoint P) { Send(QEvent::MouseButtonRelease, Button, P, {}); }
    void Move(QPoint P, Qt::MouseButtons Held) { Send(QEvent::MouseMove, Qt::NoButton, P, Held); }
    void Send(QEvent::Type Type, Qt::MouseButton Button, QPoint P, Qt::MouseButtons Held)
    {
        QMouseEvent Event(Type, P, Form->Image1->mapToGlobal(P), Button, Held, Qt::NoModifier);
        QApplication::sendEvent(Form->Image1, &Event);
    }

    // The picture with a not-xor dotted frame drawn once more over R, as the frame is erased.
    QImage WithFrameToggled(const TRect& R) const
    {
        TBitmap Copy;
        Copy.AssignImage(Picture().copy());
        TCanvas& C = Copy.Canvas();
        C.Pen().SetStyle(psDot);
        C.Pen().SetMode(pmNotXor);
        C.Brush().SetStyle(bsClear);
        C.Rectangle(R);
        return Copy.Image();
    }

    // The picture (or Image) with the loaded pixels put back inside R, one pixel wider and
    // higher, as an indicator's saved background is.
    QImage OutsideOf(const TRect& R) const { return OutsideOf(Picture(), R); }
    QImage OutsideOf(QImage Image, const TRect& R) const
    {
        QImage Result = Image.copy();
        for (int Y = std::max(0, R.Top); Y <= std::min(R.Bottom, Result.height() - 1); ++Y)
            for (int X = std::max(0, R.Left); X <= std::min(R.Right, Result.width() - 1); ++X)
                Result.setPixel(X, Y, Loaded.pixel(X, Y));
        return Result;
    }

    static TRect FrameAt(int X, int Y) { return Rect(X, Y, X + Scope->Width(), Y + Scope->Height()); }

    QImage Loaded;
};

TEST_F(MouseSignalTest, WithoutIndicatorNothingHappens)
{
    Press(Qt::LeftButton, {100, 100});
    Move({150, 120}, Qt::LeftButton);
    Release(Qt::LeftButton, {150, 120});
    Form->trbarValue->setValue(12);
    Form->Timer1Timer();
    EXPECT_FALSE(Dragging);
    EXPECT_FALSE(FrameShown);
    EXPECT_EQ(XBeg, 0);
    EXPECT_EQ(Form->stxtXBeg->text(), QString());
    EXPECT_EQ(Form->stxtValue->text(), QStringLiteral("0"));
    EXPECT_EQ(Picture(), Loaded);
}

TEST_F(MouseSignalTest, DragFromFarAwayPlacesTheCornerAtTheReleasePoint)
{
    Click(Form->bttCreate);
    const int Width = Scope->Width(), Height = Scope->Height();

    Press(Qt::LeftButton, {600, 400});  // nowhere near the indicator
    EXPECT_TRUE(Dragging);
    EXPECT_FALSE(Scope->Visible());
    EXPECT_EQ(Picture(), Loaded);  // taken off, no frame yet
    EXPECT_EQ(Form->stxtXBeg->text(), QStringLiteral("170"));

    struct Step {
        int X, Y;
    };
    for (const Step S : {Step{300, 50}, Step{310, 60}, Step{311, 60}, Step{311, 61}, Step{20, 300}}) {
        SCOPED_TRACE(std::to_string(S.X) + "," + std::to_string(S.Y));
        Move({S.X, S.Y}, Qt::LeftButton);
        EXPECT_TRUE(FrameShown);
        EXPECT_EQ(XBeg, S.X);
        EXPECT_EQ(YBeg, S.Y);
        EXPECT_EQ(Form->stxtXBeg->text(), QString::number(S.X));
        EXPECT_EQ(Form->stxtYBeg->text(), QString::number(S.Y));
        // One frame of the indicator's size, and nothing else, is on the picture.
        EXPECT_NE(Picture(), Loaded);
        EXPECT_EQ(WithFrameToggled(Rect(S.X, S.Y, S.X + Width, S.Y + Height)), Loaded);
    }
    // The frame inverts its dots and leaves its inside alone.
    const QImage Framed = Picture();
    for (int X = 20; X < 20 + Width; X += 2) {
        const QRgb Was = Loaded.pixel(X, 300), Is = Framed.pixel(X, 300);
        EXPECT_TRUE(Is == Was || Is == (~Was | 0xFF000000u)) << X;
    }
    EXPECT_EQ(Framed.pixel(20 + Width / 2, 300 + Height / 2), Loaded.pixel(20 + Width / 2, 300 + Height / 2));

    Release(Qt::LeftButton, {20, 300});
    EXPECT_FALSE(Dragging);
    EXPECT_FALSE(FrameShown);
    EXPECT_TRUE(Scope->Visible());
    EXPECT_EQ(Scope->Left(), 20);
    EXPECT_EQ(Scope->Top(), 300);
    EXPECT_EQ(Form->Image1->Image()->Canvas().Pen().Mode(), pmCopy);
    EXPECT_EQ(OutsideOf(Scope->BoundsRect()), Loaded);  // no trace of the frames nor of the old place
    EXPECT_NE(Picture(), Loaded);
    Click(Form->bttFree);
    EXPECT_EQ(Picture(), Loaded);
}

TEST_F(MouseSignalTest, ClickWithAnyButtonMovesTheCornerThere)
{
    Click(Form->bttCreate);
    struct Case {
        Qt::MouseButton Button;
        int X, Y;
    };
    for (const Case C : {Case{Qt::LeftButton, 50, 60}, Case{Qt::RightButton, 400, 200}, Case{Qt::MiddleButton, 0, 0}}) {
        SCOPED_TRACE(int(C.Button));
        Press(C.Button, {C.X, C.Y});
        Release(C.Button, {C.X, C.Y});
        EXPECT_EQ(Scope->Left(), C.X);
        EXPECT_EQ(Scope->Top(), C.Y);
        EXPECT_TRUE(Scope->Visible());
        EXPECT_EQ(Form->stxtXBeg->text(), QStringLiteral("170"));  // no move, no new text
        EXPECT_EQ(OutsideOf(Scope->BoundsRect()), Loaded);
    }
}

TEST_F(MouseSignalTest, RightButtonDragsLikeTheLeft)
{
    Click(Form->bttCreate);
    Press(Qt::RightButton, {10, 10});
    Move({250, 150}, Qt::RightButton);
    EXPECT_TRUE(FrameShown);
    EXPECT_EQ(WithFrameToggled(FrameAt(250, 150)), Loaded);
    Release(Qt::RightButton, {250, 150});
    EXPECT_EQ(Scope->Left(), 250);
    EXPECT_EQ(Scope->Top(), 150);
    EXPECT_EQ(OutsideOf(Scope->BoundsRect()), Loaded);
}

TEST_F(MouseSignalTest, ReleaseWithoutPressGoesToTheLastDragPoint)
{
    Click(Form->bttCreate);
    Click(Form->bttVisible);  // hidden: the release shows it anyway
    ASSERT_FALSE(Scope->Visible());
    Release(Qt::LeftButton, {300, 300});
    EXPECT_EQ(Scope->Left(), 0);  // no drag since the start
    EXPECT_EQ(Scope->Top(), 0);
    EXPECT_TRUE(Scope->Visible());

    Press(Qt::LeftButton, {5, 5});
    Move({120, 80}, Qt::LeftButton);
    Release(Qt::LeftButton, {120, 80});
    Release(Qt::LeftButton, {500, 400});  // the second click of a double click over a dialog
    EXPECT_EQ(Scope->Left(), 120);
    EXPECT_EQ(Scope->Top(), 80);
    EXPECT_EQ(OutsideOf(Scope->BoundsRect()), Loaded);
}

TEST_F(MouseSignalTest, DragPointOutsideThePictureIsShownAndRefused)
{
    Click(Form->bttCreate);
    const int W = Loaded.width(), H = Loaded.height();
    struct Case {
        int X, Y;
        bool Accepted;
    };
    const Case Cases[] = {
        {-50, -30, false},    {W + 100, 10, false},   {10, H + 1, false},
        {-1, 0, false},       {W, H, true},  // the very edge is still a place on the picture
        {W - 1, H - 1, true}, {-30000, 40000, false},
    };
    int Left = 170, Top = 100;
    for (const Case C : Cases) {
        SCOPED_TRACE(std::to_string(C.X) + "," + std::to_string(C.Y));
        Press(Qt::LeftButton, {100, 100});
        Move({C.X, C.Y}, Qt::LeftButton);
        EXPECT_EQ(Form->stxtXBeg->text(), QString::number(C.X));
        EXPECT_EQ(Form->stxtYBeg->text(), QString::number(C.Y));
        EXPECT_EQ(WithFrameToggled(FrameAt(C.X, C.Y)), Loaded);  // clipped, nothing else touched
        Release(Qt::LeftButton, {C.X, C.Y});
        if (C.Accepted) {
            Left = C.X;
            Top = C.Y;
        }
        EXPECT_EQ(Scope->Left(), Left);
        EXPECT_EQ(Scope->Top(), Top);
        EXPECT_TRUE(Scope->Visible());
        EXPECT_EQ(OutsideOf(Scope->BoundsRect()), Loaded);
    }
}

TEST_F(MouseSignalTest, SecondPressDuringADragErasesTheFrameFirst)
{
    Click(Form->bttCreate);
    Press(Qt::LeftButton, {40, 40});
    Move({200, 120}, Qt::LeftButton);
    ASSERT_TRUE(FrameShown);
    Press(Qt::RightButton, {300, 200});
    EXPECT_FALSE(FrameShown);
    EXPECT_EQ(Picture(), Loaded);
    EXPECT_EQ(XBeg, 300);
    EXPECT_EQ(YBeg, 200);
    Move({310, 210}, Qt::LeftButton | Qt::RightButton);
    Release(Qt::RightButton, {310, 210});
    Move({50, 50}, Qt::LeftButton);  // the drag has ended: nothing follows
    Release(Qt::LeftButton, {50, 50});
    EXPECT_EQ(Scope->Left(), 310);
    EXPECT_EQ(Scope->Top(), 210);
    EXPECT_EQ(OutsideOf(Scope->BoundsRect()), Loaded);
    Click(Form->bttFree);
    EXPECT_EQ(Picture(), Loaded);
}

TEST_F(MouseSignalTest, CommandsDuringADragNeverMeetTheFrame)
{
    Choose(Form->CbBoxScopes, 2);  // the switch: it shows itself when laid out anew
    Click(Form->bttCreate);
    Press(Qt::LeftButton, {100, 100});
    Move({160, 90}, Qt::LeftButton);
    ASSERT_TRUE(FrameShown);
    // Keys reach the buttons while the mouse button is held over the picture.
    Type(Form->edName, QStringLiteral("xy"));
    Click(Form->bttVisible);
    Click(Form->bttCompact);
    EXPECT_FALSE(Scope->Visible());
    EXPECT_EQ(Picture(), Loaded);
    Move({170, 95}, Qt::LeftButton);
    Release(Qt::LeftButton, {170, 95});
    EXPECT_EQ(OutsideOf(Scope->BoundsRect()), Loaded);

    // Deleting the indicator in the middle of a drag ends the drag and leaves no frame.
    Press(Qt::LeftButton, {100, 100});
    Move({30, 30}, Qt::LeftButton);
    Click(Form->bttFree);
    EXPECT_EQ(Scope, nullptr);
    EXPECT_FALSE(Dragging);
    Move({60, 60}, Qt::LeftButton);
    Release(Qt::LeftButton, {60, 60});
    EXPECT_EQ(Picture(), Loaded);
}

TEST_F(MouseSignalTest, RandomMouseEventsLeaveNoTraceOfAFrame)
{
    const Qt::MouseButton Buttons[] = {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton};
    for (unsigned Seed = 1; Seed <= 12; ++Seed) {
        SCOPED_TRACE("seed " + std::to_string(Seed));
        std::mt19937 Random(Seed);
        Choose(Form->CbBoxScopes, int(Seed % 3));
        Click(Form->bttCreate);
        ASSERT_NE(Scope, nullptr);
        const int W = Loaded.width(), H = Loaded.height();
        auto Coordinate = [&](int Size) {
            switch (Random() % 6) {
            case 0: return 0;
            case 1: return Size - 1;
            case 2: return Size;
            case 3: return int(Random() % 4001) - 2000;  // far outside, either side
            default: return int(Random() % unsigned(Size));
            }
        };
        Qt::MouseButtons Held;
        for (int Event = 0; Event < 250; ++Event) {
            const QPoint P(Coordinate(W), Coordinate(H));
            const Qt::MouseButton Button = Buttons[Random() % 3];
            switch (Random() % 5) {
            case 0:
                Press(Button, P);
                Held |= Button;
                break;
            case 1:
                Release(Button, P);
                Held &= ~Qt::MouseButtons(Button);
                break;
            default: Move(P, Held); break;
            }
            // Between events the picture is the loaded one plus the indicator where it stands,
            // or plus one frame while a drag shows it.
            const QImage Unframed = FrameShown ? WithFrameToggled(FrameRect) : Picture();
            ASSERT_EQ(Scope->Visible() ? OutsideOf(Unframed, Scope->BoundsRect()) : Unframed, Loaded)
                << "after event " << Event;
        }
        for (const Qt::MouseButton Button : Buttons)
            if (Held & Button)
                Release(Button, {Coordinate(W), Coordinate(H)});
        EXPECT_FALSE(FrameShown);
        Click(Form->bttFree);
        ASSERT_EQ(Picture(), Loaded);
        // The next window of a seed starts like a new program.
        CloseWindow();
        OpenWindow();
    }
}

TEST_F(MouseSignalTest, SignalWithoutNoiseFeedsThePosition)
{
    Click(Form->bttCreate);
    for (const int Position : {20, -55, 55, 0, 7}) {
        SCOPED_TRACE(Position);
        Form->trbarValue->setValue(Position);  // at once
        EXPECT_EQ(Scope->Value(), Position);
        EXPECT_EQ(Form->stxtValue->text(), QString::number(Position));
        Scope->SetValue(1000);
        Form->Timer1Timer();  // and on every tick
        EXPECT_EQ(Scope->Value(), Position);
    }
}

TEST_F(MouseSignalTest, NoiseSpreadsTenPercentAroundThePosition)
{
    Click(Form->bttCreate);
    Form->trbarValue->setValue(20);
    Click(Form->CheckBox1);
    ASSERT_TRUE(Form->CheckBox1->isChecked());

    // The ends of the random source's range give 19 and 21, up to the rounding of the
    // extended constants.
    for (const long double R : {0.0L, 0.5L, std::nextafter(1.0L, 0.0L)}) {
        Form->RandExt = [R] { return R; };
        Form->Timer1Timer();
        EXPECT_GE(Scope->Value(), 19.0L - 1e-15L);
        EXPECT_LE(Scope->Value(), 21.0L + 1e-15L);
        EXPECT_EQ(Form->stxtValue->text(), QStringLiteral("20"));
    }
    Form->RandExt = [] { return 0.5L; };
    Form->Timer1Timer();
    EXPECT_EQ(Scope->Value(), 20);

    // The program's own source: every sample in range, and they differ from tick to tick.
    OpenWindow();
    Click(Form->bttCreate);
    Form->trbarValue->setValue(20);
    Click(Form->CheckBox1);
    long double Low = 100, High = -100;
    for (int Tick = 0; Tick < 300; ++Tick) {
        Form->Timer1Timer();
        Low = std::min(Low, Scope->Value());
        High = std::max(High, Scope->Value());
        EXPECT_EQ(Form->stxtValue->text(), QStringLiteral("20"));
    }
    EXPECT_GE(Low, 19.0L - 1e-15L);
    EXPECT_LT(High, 21.0L);
    EXPECT_GT(High - Low, 1.0L);

    // Position 0: the noise has nothing to scale.
    Form->trbarValue->setValue(0);
    for (int Tick = 0; Tick < 20; ++Tick) {
        Form->Timer1Timer();
        EXPECT_EQ(Scope->Value(), 0);
    }
}

TEST_F(MouseSignalTest, SamplesPassTheFilterAlsoWhileHidden)
{
    Click(Form->bttCreate);
    Form->trbarNumLPF->setValue(3);
    Click(Form->bttVisible);
    Form->trbarValue->setValue(3);  // one sample at once, then one per tick
    EXPECT_EQ(Scope->Value(), 1);
    Form->Timer1Timer();
    EXPECT_EQ(Scope->Value(), 2);
    Form->Timer1Timer();
    EXPECT_EQ(Scope->Value(), 3);
    EXPECT_EQ(Picture(), Loaded);  // hidden: nothing drawn
    Click(Form->bttVisible);
    EXPECT_NE(Picture(), Loaded);
}
