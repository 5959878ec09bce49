// Zoom and pan in the window: the View menu and its keys, the zoom in the status bar, the mouse
// in picture pixels at every zoom, and files the zoom never touches.
#include "WorkbenchFixture.h"

#include "app/window/StatusBar.h"
#include "pictureview/ZoomMath.h"

#include <QApplication>
#include <QFile>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>

namespace {

// The Russian literals in this file are UTF-8 bytes; they are converted so they can be compared
// with QString texts.
QString Utf8(const char* Text)
{
    return QString::fromUtf8(Text);
}

// Adds a picture larger than the view and mouse helpers that send events straight to Image1.
class ZoomTest : public WorkbenchTest {
protected:
    // A picture larger than the picture area, loaded as a user loads one.
    void OpenLargePicture()
    {
        OpenWindow();
        // The open dialog returns this 1200×900 file, written with seed 7, when bttLoadPicture is
        // clicked.
        Prompt.OpenAnswers = {WriteRandomJpeg(QStringLiteral("large.jpg"), 1200, 900, 7)};
        Click(Form->bttLoadPicture);
        // Stops the test if the load did not take, because every later step assumes this picture.
        ASSERT_EQ(Form->Image1->Image()->Width(), 1200);
    }
    QString ZoomText() const { return Form->StatusBar1->ZoomPanel()->text(); }

    // Mouse events as the view receives them, at view pixels.
    void Press(Qt::MouseButton Button, QPoint P) { Send(QEvent::MouseButtonPress, Button, P, Button); }
    // Release carries no held buttons, since the button is already up; Press reports the pressed
    // button as held.
    void Release(Qt::MouseButton Button, QPoint P) { Send(QEvent::MouseButtonRelease, Button, P, {}); }
    void Move(QPoint P, Qt::MouseButtons Held) { Send(QEvent::MouseMove, Qt::NoButton, P, Held); }
    void Send(QEvent::Type Type, Qt::MouseButton Button, QPoint P, Qt::MouseButtons Held)
    {
        QMouseEvent Event(Type, P, Form->Image1->mapToGlobal(P), Button, Held, Qt::NoModifier);
        QApplication::sendEvent(Form->Image1, &Event);
    }
};

TEST_F(ZoomTest, TheViewMenuZoomsAndTheStatusBarShowsIt)
{
    OpenLargePicture();
    // Shortcuts with the default window context fire only in the active window, so the test waits
    // for activation before sending keys.
    QApplication::setActiveWindow(Form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    EXPECT_EQ(Form->Image1->Zoom(), 1.0);
    EXPECT_EQ(ZoomText(), Utf8("Масштаб 100 %"));

    QMenu* View = nullptr;
    for (QAction* M : Form->MenuBar1->actions())
        if (M->text() == Utf8("&Вид"))
            View = M->menu();
    ASSERT_NE(View, nullptr);
    const double Fit = FitZoom({1200, 900}, Form->ScrollBox1->maximumViewportSize());
    // The cases run in order, each starting from the zoom the last one left: in 1.0→1.5→2.0, out
    // back to 1.5, Ctrl+1 to 1.0, then out to 2/3. The zoom therefore moves between fixed steps,
    // not by one factor: ×1.5 and then ×4/3.
    const struct {
        QAction* Action;
        const char* Text;
        QKeySequence Key;
        double Zoom;  // after the key
        const char* Status;
    } Cases[] = {
        {Form->actZoomIn, "Увеличить", QKeySequence(Qt::CTRL | Qt::Key_Plus), 1.5, "Масштаб 150 %"},
        {Form->actZoomIn, "Увеличить", QKeySequence(Qt::CTRL | Qt::Key_Equal), 2.0, "Масштаб 200 %"},
        {Form->actZoomOut, "Уменьшить", QKeySequence(Qt::CTRL | Qt::Key_Minus), 1.5, "Масштаб 150 %"},
        {Form->actZoom100, "Масштаб 100 %", QKeySequence(Qt::CTRL | Qt::Key_1), 1.0, "Масштаб 100 %"},
        {Form->actZoomOut, "Уменьшить", QKeySequence(Qt::CTRL | Qt::Key_Minus), 2.0 / 3, "Масштаб 66,7 %"},
        {Form->actZoomFit, "По размеру окна", QKeySequence(Qt::CTRL | Qt::Key_0), Fit, "Масштаб 35,7 %"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Text);
        ASSERT_NE(C.Action, nullptr);
        EXPECT_EQ(C.Action->text(), Utf8(C.Text));
        EXPECT_TRUE(C.Action->shortcuts().contains(C.Key));
        EXPECT_TRUE(View->actions().contains(C.Action));
        EXPECT_TRUE(Form->actions().contains(C.Action));
        // The key, wherever the focus is in the window.
        Form->edName->setFocus();
        // Only the first combination of the sequence is sent, as its key plus modifiers.
        QTest::keyClick(Form.get(), C.Key[0].key(), C.Key[0].keyboardModifiers());
        // DOUBLE_EQ allows for rounding in 2/3 and in Fit, unlike the exact check at 100 %.
        EXPECT_DOUBLE_EQ(Form->Image1->Zoom(), C.Zoom);
        EXPECT_EQ(ZoomText(), Utf8(C.Status));
    }
    // Fitted, the whole picture is in view.
    EXPECT_EQ(Form->ScrollBox1->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(Form->ScrollBox1->verticalScrollBar()->maximum(), 0);
    EXPECT_TRUE(Prompt.Silent());
}

TEST(ZoomStatusTest, ZoomTextsAreRussianWithTheirTenths)
{
    TStatusBar Bar;
    // Whole percents drop the fraction, and the others show one tenth with a comma: 0.125 gives
    // 12,5; 1/32 is 3.125 %, which gives 3,1; 0.0357 is 3.57 %, which gives 3,6.
    const struct {
        double Zoom;
        const char* Text;
    } Cases[] = {
        {1.0, "Масштаб 100 %"},      {8.0, "Масштаб 800 %"},      {0.25, "Масштаб 25 %"},    {0.125, "Масштаб 12,5 %"},
        {1.0 / 3, "Масштаб 33,3 %"}, {1.0 / 32, "Масштаб 3,1 %"}, {0.0357, "Масштаб 3,6 %"},
    };
    for (const auto& C : Cases) {
        Bar.ShowZoom(C.Zoom);
        EXPECT_EQ(Bar.ZoomPanel()->text(), Utf8(C.Text)) << C.Zoom;
    }
}

TEST_F(ZoomTest, TheIndicatorLandsOnThePicturePixelUnderThePointerAtEveryZoom)
{
    OpenLargePicture();
    Click(Form->bttCreate);
    ASSERT_NE(Scope, nullptr);
    // A picture pixel is the view position divided by the zoom, rounded down: at 4, (41, 83) gives
    // 10.25 and 20.75, so (10, 20), and (47, 87) gives (11, 21); at 0.25, (30, 20) gives (120,
    // 80).
    const struct {
        double Zoom;
        QPoint Pointer;  // view pixels, the view scrolled to its top left corner
        int X, Y;        // picture pixels
    } Cases[] = {{4, {41, 83}, 10, 20}, {4, {47, 87}, 11, 21}, {0.25, {30, 20}, 120, 80}, {1, {30, 20}, 30, 20}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Zoom);
        Form->Image1->SetZoomAt(C.Zoom, QPointF(0, 0));
        // The press lands five pixels off, so the position checked comes from the move, not from
        // the press.
        Press(Qt::LeftButton, C.Pointer - QPoint(5, 5));
        Move(C.Pointer, Qt::LeftButton);
        EXPECT_EQ(XBeg, C.X);
        EXPECT_EQ(YBeg, C.Y);
        EXPECT_EQ(Form->stxtXBeg->text(), QString::number(C.X));
        EXPECT_EQ(Form->stxtYBeg->text(), QString::number(C.Y));
        // Reduced, the frame shows as an outline on the screen as well.
        EXPECT_EQ(Form->Image1->Outline(), FrameRect);
        Release(Qt::LeftButton, C.Pointer);
        EXPECT_EQ(Scope->Left(), C.X);
        EXPECT_EQ(Scope->Top(), C.Y);
        // After the release, the on-screen outline is cleared to an empty rectangle.
        EXPECT_EQ(Form->Image1->Outline(), TRect());
    }
}

TEST_F(ZoomTest, ADragAtTwiceTheSizeMovesTheIndicatorByPicturePixels)
{
    OpenLargePicture();
    const QImage Before = Picture();
    Click(Form->bttCreate);
    ASSERT_NE(Scope, nullptr);
    Form->Image1->SetZoomAt(2, QPointF(0, 0));
    Press(Qt::RightButton, {400, 240});
    Move({420, 260}, Qt::RightButton);
    // At zoom 2, view (420, 260) is picture (210, 130); the frame keeps the indicator's width and
    // height.
    EXPECT_EQ(FrameRect, Rect(210, 130, 210 + Scope->Width(), 130 + Scope->Height()));
    // Half a picture pixel further is the same pixel: the frame stays.
    Move({421, 261}, Qt::RightButton);
    EXPECT_EQ(FrameRect.Left, 210);
    // The point (422, 263) halves to (211, 131.5), and rounding down gives (211, 131).
    Move({422, 263}, Qt::RightButton);
    EXPECT_EQ(FrameRect, Rect(211, 131, 211 + Scope->Width(), 131 + Scope->Height()));
    Release(Qt::RightButton, {422, 263});
    EXPECT_EQ(Scope->Left(), 211);
    EXPECT_EQ(Scope->Top(), 131);
    // The frame is hidden once the drag ends, and the indicator takes its last position.
    EXPECT_FALSE(FrameShown);
    // Taken off, it leaves the picture as loaded: the frame left no dot behind.
    Scope->SetVisible(false);
    EXPECT_EQ(Picture(), Before);
}

TEST_F(ZoomTest, TheZoomNeverReachesThePictureOrTheFilesSavedFromIt)
{
    OpenLargePicture();
    Click(Form->bttCreate);
    const QImage AtFull = Picture();
    Prompt.Accept = true;
    Prompt.ChosenIndex = 2;
    Prompt.ChosenName = Folder.filePath(QStringLiteral("full.bmp"));
    // With the dialog accepted, this first save at 100 % writes full.bmp as the reference for
    // every zoom below.
    Click(Form->bttSaveImg);
    // Every zoom, down to MinZoom, must leave the stored picture and the saved file's bytes equal
    // to those at 100 %.
    for (const double Zoom : {0.25, 1.0 / 3, 3.0, MinZoom}) {
        SCOPED_TRACE(Zoom);
        Form->Image1->SetZoom(Zoom);
        // Lets any repaint or deferred work caused by the zoom run before the picture is compared.
        QApplication::processEvents();
        EXPECT_EQ(Picture(), AtFull);
        Prompt.ChosenName = Folder.filePath(QStringLiteral("zoomed.bmp"));
        Click(Form->bttSaveImg);
        QFile Full(Folder.filePath(QStringLiteral("full.bmp"))), Zoomed(*Prompt.ChosenName);
        ASSERT_TRUE(Full.open(QIODevice::ReadOnly));
        ASSERT_TRUE(Zoomed.open(QIODevice::ReadOnly));
        EXPECT_EQ(Full.readAll(), Zoomed.readAll());
    }
    EXPECT_EQ(Prompt.Errors(), QStringList());
}

TEST_F(ZoomTest, PicturesAndDesignsOpenAtAHundredPercent)
{
    OpenLargePicture();
    Click(Form->bttCreate);
    const QString Design = Folder.filePath(QStringLiteral("zoom.scope"));
    // The design save dialog returns this name, so the design holds the 1200×900 picture and its
    // indicator.
    Prompt.DesignSaveAnswers = {Design};
    Form->actSaveDesign->trigger();
    ASSERT_TRUE(QFile::exists(Design));

    Form->Image1->SetZoom(3);
    Prompt.OpenAnswers = {WriteRandomJpeg(QStringLiteral("next.jpg"), 400, 300, 8)};
    Click(Form->bttLoadPicture);
    // Loading a picture resets a zoom of 3 to 100 %, and the view takes the new picture's size.
    EXPECT_EQ(Form->Image1->Zoom(), 1.0);
    EXPECT_EQ(Form->Image1->size(), QSize(400, 300));
    EXPECT_EQ(ZoomText(), Utf8("Масштаб 100 %"));

    Form->Image1->SetZoom(0.25);
    // The new picture changed the saved design: opening it again asks first.
    Prompt.SaveChoice = TPrompt::TSaveChoice::Discard;
    Prompt.DesignOpenAnswers = {Design};
    Form->actOpenDesign->trigger();
    EXPECT_EQ(Form->Image1->Zoom(), 1.0);
    EXPECT_EQ(Form->Image1->size(), QSize(1200, 900));
    EXPECT_EQ(ZoomText(), Utf8("Масштаб 100 %"));
    // Exactly one save question is asked, and no error is reported, while the design reopens at
    // 100 % with its 1200×900 picture.
    EXPECT_EQ(Prompt.Texts(QStringLiteral("save")).size(), 1);
    EXPECT_TRUE(Prompt.Texts(QStringLiteral("error")).isEmpty())
        << Prompt.Texts().join(QStringLiteral("; ")).toStdString();
}

}  // namespace
