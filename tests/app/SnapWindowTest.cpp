// Snapping in the window: the View menu's switch and grid step, drags snapped or exact, with Alt
// and at any zoom, and guide lines that are on the screen only.
#include "WorkbenchFixture.h"

#include "app/tools/Snap.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>

namespace {

QString Utf8(const char* Text)
{
    return QString::fromUtf8(Text);
}

const QColor GuideColour(255, 0, 255);

class SnapWindowTest : public WorkbenchTest {
protected:
    // Two indicators of one kind and size: the first put at (100, 60), the second current.
    void OpenTwo()
    {
        OpenWindow();
        Form->Timer1->stop();
        Form->Panel().BlinkTimer().stop();
        Click(Form->bttCreate);
        const QString First = Form->Panel().CurrentId();
        Form->Panel().Edit(First, [](TCustomScope& S) { S.SetPosition(100, 60); });
        Form->AddIndicatorClick();
        ASSERT_EQ(Form->Panel().Count(), 2);
        ASSERT_NE(Form->Panel().CurrentId(), First);
        FirstBounds = Form->Panel().At(0).BoundsRect();
        ASSERT_EQ(FirstBounds.Width(), Scope->Width());
        ASSERT_EQ(FirstBounds.Height(), Scope->Height());
    }

    // Mouse events as the view receives them, at view pixels.
    void Send(QEvent::Type Type, Qt::MouseButton Button, QPoint P, Qt::MouseButtons Held, Qt::KeyboardModifiers Keys)
    {
        QMouseEvent Event(Type, P, Form->Image1->mapToGlobal(P), Button, Held, Keys);
        QApplication::sendEvent(Form->Image1, &Event);
    }
    // Pressed far from both indicators, moved to Pointer (view pixels).
    void DragTo(QPoint Pointer, Qt::KeyboardModifiers Keys)
    {
        const double Zoom = Form->Image1->Zoom();
        const QPoint Empty(int(700 * Zoom) + 1, int(400 * Zoom) + 1);
        Send(QEvent::MouseButtonPress, Qt::LeftButton, Empty, Qt::LeftButton, Keys);
        Send(QEvent::MouseMove, Qt::NoButton, Pointer, Qt::LeftButton, Keys);
    }
    void Release(QPoint Pointer, Qt::KeyboardModifiers Keys)
    {
        Send(QEvent::MouseButtonRelease, Qt::LeftButton, Pointer, Qt::NoButton, Keys);
    }

    TRect FirstBounds;
};

TEST_F(SnapWindowTest, TheViewMenuHoldsTheSwitchOffAndTheGridStep)
{
    OpenWindow();
    QMenu* View = nullptr;
    for (QAction* M : Form->MenuBar1->actions())
        if (M->text() == Utf8("&Вид"))
            View = M->menu();
    ASSERT_NE(View, nullptr);
    ASSERT_NE(Form->actSnap, nullptr);
    EXPECT_TRUE(View->actions().contains(Form->actSnap));
    EXPECT_TRUE(View->actions().contains(Form->actGridStep));
    EXPECT_EQ(Form->actSnap->text(), Utf8("Привязка"));
    EXPECT_EQ(Form->actGridStep->text(), Utf8("Шаг сетки…"));
    EXPECT_TRUE(Form->actSnap->isCheckable());
    EXPECT_FALSE(Form->actSnap->isChecked());
    EXPECT_EQ(Form->GridStep(), DefaultGridStep);
}

TEST_F(SnapWindowTest, TheGridStepIsAskedCheckedAndRemembered)
{
    OpenWindow();
    const struct {
        const char* Name;
        std::optional<int> Answer;
        int Want;
        bool Refused;
    } Cases[] = {
        {"a step", 16, 16, false},     {"cancel", std::nullopt, 16, false}, {"zero", 0, 16, true},
        {"too large", 257, 16, true},  {"below zero", -8, 16, true},        {"the largest", 256, 256, false},
        {"the smallest", 1, 1, false},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        Prompt.Messages.clear();
        Prompt.NumberAnswers = {C.Answer};
        Form->actGridStep->trigger();
        EXPECT_EQ(Form->GridStep(), C.Want);
        ASSERT_FALSE(Prompt.Texts(QStringLiteral("number")).isEmpty());
        EXPECT_TRUE(Prompt.Texts(QStringLiteral("number")).front().contains(Utf8("Шаг сетки")));
        const QStringList Refusals = Prompt.Texts(QStringLiteral("message"));
        EXPECT_EQ(Refusals.size(), C.Refused ? 1 : 0);
        if (C.Refused && !Refusals.isEmpty()) {
            EXPECT_TRUE(Refusals.front().contains(Utf8("Шаг сетки")) && Refusals.front().contains(Utf8("от 1 до 256")))
                << Refusals.front().toStdString();
        }
    }
    Prompt.NumberAnswers = {24};
    Form->actGridStep->trigger();
    // The next window, as the next start of the program, has the step the user set last.
    OpenWindow();
    EXPECT_EQ(Form->GridStep(), 24);
}

// The first indicator's lines are at x 100, 100 + W / 2, 100 + W and y 60, 60 + H / 2, 60 + H;
// the dragged one has its size, so each of its lines meets the first's at once.
TEST_F(SnapWindowTest, ADragSnapsOrNotAsTheSwitchAndAltSayAtEveryZoom)
{
    const struct {
        const char* Name;
        bool SnapOn;
        Qt::KeyboardModifiers Keys;
        double Zoom;
        QPoint Pointer;  // view pixels
        QPoint Want;     // the corner, picture pixels
        bool Guides;
    } Cases[] = {
        {"off: exactly the pointer", false, Qt::NoModifier, 1, {103, 63}, {103, 63}, false},
        {"off, far away: exactly the pointer", false, Qt::NoModifier, 1, {501, 301}, {501, 301}, false},
        {"on: edges to the other's", true, Qt::NoModifier, 1, {103, 63}, {100, 60}, true},
        {"on, far away: the grid", true, Qt::NoModifier, 1, {501, 301}, {504, 304}, false},
        {"off with Alt: snapped", false, Qt::AltModifier, 1, {103, 63}, {100, 60}, true},
        {"on with Alt: exactly the pointer", true, Qt::AltModifier, 1, {103, 63}, {103, 63}, false},
        // Six screen pixels: at 400 % three picture pixels are too far, the grid takes it.
        {"at 400 %: the grid", true, Qt::NoModifier, 4, {103 * 4 + 1, 63 * 4 + 1}, {104, 64}, false},
        {"at 400 %, off: that pixel", false, Qt::NoModifier, 4, {103 * 4 + 1, 63 * 4 + 1}, {103, 63}, false},
        // At 25 % twenty picture pixels are five on the screen.
        {"at 25 %: edges to the other's", true, Qt::NoModifier, 0.25, {30, 20}, {100, 60}, true},
        {"at 25 %, off: that pixel", false, Qt::NoModifier, 0.25, {30, 20}, {120, 80}, false},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        OpenTwo();
        Form->actSnap->setChecked(C.SnapOn);
        Form->Image1->SetZoomAt(C.Zoom, QPointF(0, 0));
        const int W = Scope->Width(), H = Scope->Height();
        DragTo(C.Pointer, C.Keys);
        EXPECT_EQ(XBeg, C.Want.x());
        EXPECT_EQ(YBeg, C.Want.y());
        EXPECT_EQ(FrameRect, Rect(C.Want.x(), C.Want.y(), C.Want.x() + W, C.Want.y() + H));
        EXPECT_EQ(Form->stxtXBeg->text(), QString::number(C.Want.x()));
        if (C.Guides) {
            EXPECT_EQ(Form->Image1->GuideColumns(), (std::vector<int>{100, 100 + W / 2, 100 + W}));
            EXPECT_EQ(Form->Image1->GuideRows(), (std::vector<int>{60, 60 + H / 2, 60 + H}));
        } else {
            EXPECT_TRUE(Form->Image1->GuideColumns().empty());
            EXPECT_TRUE(Form->Image1->GuideRows().empty());
        }
        Release(C.Pointer, C.Keys);
        EXPECT_EQ(Scope->Left(), C.Want.x());
        EXPECT_EQ(Scope->Top(), C.Want.y());
        EXPECT_TRUE(Form->Image1->GuideColumns().empty());
        EXPECT_TRUE(Form->Image1->GuideRows().empty());
        EXPECT_EQ(Form->actUndo->text(), Utf8("Отменить перемещение"));
    }
}

// Shift pressed once the drag is under way turns the switch round for that drag, as Alt does; a
// press with Shift still only selects (it adds to the selection or starts a rubber band).
TEST_F(SnapWindowTest, ShiftHeldWhileDraggingTurnsTheSwitchRound)
{
    for (const bool SnapOn : {false, true}) {
        SCOPED_TRACE(SnapOn ? "on" : "off");
        OpenTwo();
        Form->actSnap->setChecked(SnapOn);
        const QPoint Empty(701, 401);
        Send(QEvent::MouseButtonPress, Qt::LeftButton, Empty, Qt::LeftButton, Qt::NoModifier);
        Send(QEvent::MouseMove, Qt::NoButton, {103, 63}, Qt::LeftButton, Qt::ShiftModifier);
        const QPoint Want = SnapOn ? QPoint(103, 63) : QPoint(100, 60);
        EXPECT_EQ(QPoint(XBeg, YBeg), Want);
        Release({103, 63}, Qt::ShiftModifier);
        EXPECT_EQ(QPoint(Scope->Left(), Scope->Top()), Want);
    }
    const QString Current = Form->Panel().CurrentId();
    const int Left = Scope->Left();
    DragTo({300, 200}, Qt::ShiftModifier);
    Release({300, 200}, Qt::ShiftModifier);
    EXPECT_EQ(Form->Panel().CurrentId(), Current);
    EXPECT_EQ(Scope->Left(), Left);
}

// A group dragged together lines up with the indicators left in place, never with its own.
TEST_F(SnapWindowTest, TheSelectedOnesAreNoLinesToSnapTo)
{
    OpenTwo();
    ASSERT_TRUE(Form->SelectGroup({Form->Panel().IdAt(0), Form->Panel().IdAt(1)}));
    Form->actSnap->setChecked(true);
    DragTo({103, 63}, Qt::NoModifier);
    EXPECT_EQ(XBeg, 104);  // the grid's, not the first indicator's edge at 100
    EXPECT_EQ(YBeg, 64);
    EXPECT_TRUE(Form->Image1->GuideColumns().empty());
    Release({103, 63}, Qt::NoModifier);
}

TEST_F(SnapWindowTest, TheGridHasTheStepTheUserSet)
{
    OpenTwo();
    Prompt.NumberAnswers = {50};
    Form->actGridStep->trigger();
    Form->actSnap->setChecked(true);
    DragTo({523, 321}, Qt::NoModifier);
    Release({523, 321}, Qt::NoModifier);
    EXPECT_EQ(Scope->Left(), 500);
    EXPECT_EQ(Scope->Top(), 300);
}

// The guides show on the screen while the picture holds exactly what an unsnapped drag to the
// same corner leaves there.
TEST_F(SnapWindowTest, GuideLinesAreOnTheScreenOnly)
{
    OpenTwo();
    Form->actSnap->setChecked(true);
    DragTo({103, 63}, Qt::NoModifier);
    ASSERT_FALSE(Form->Image1->GuideColumns().empty());
    const QImage Snapped = Picture();
    const QImage Screen = Form->Image1->grab().toImage();
    const int GuideX = Form->Image1->GuideColumns().front();
    const int GuideY = Form->Image1->GuideRows().front();
    // Along the whole line, past both indicators.
    EXPECT_EQ(QColor(Screen.pixel(GuideX, 470)), GuideColour);
    EXPECT_EQ(QColor(Screen.pixel(790, GuideY)), GuideColour);
    EXPECT_NE(QColor(Snapped.pixel(GuideX, 470)), GuideColour);
    Release({103, 63}, Qt::NoModifier);
    const QImage After = Form->Image1->grab().toImage();
    EXPECT_NE(QColor(After.pixel(GuideX, 470)), GuideColour);
    EXPECT_NE(QColor(After.pixel(790, GuideY)), GuideColour);

    Form->actUndo->trigger();
    Form->actSnap->setChecked(false);
    DragTo({100, 60}, Qt::NoModifier);
    EXPECT_TRUE(Form->Image1->GuideColumns().empty());
    EXPECT_EQ(Picture(), Snapped);
    Release({100, 60}, Qt::NoModifier);
}

}  // namespace
