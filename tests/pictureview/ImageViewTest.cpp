// The picture view zoomed and panned inside a scroll area: what it shows, where the mouse lands,
// and what keeps the picture point under the pointer.
#include "pictureview/ImageView.h"

#include "graphics/PicturePyramid.h"
#include "graphics/TCanvas.h"
#include "pictureview/ZoomMath.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Squares of flat colours with a fine pattern inside, so both a shift and a lost detail show.
QImage TestPicture(int Width, int Height)
{
    QImage Picture(Width, Height, QImage::Format_RGB888);
    for (int Y = 0; Y < Height; ++Y)
        for (int X = 0; X < Width; ++X) {
            const int Square = (X / 40 + Y / 40 * 7) * 37;
            Picture.setPixel(X, Y, qRgb(Square & 255, (Square * 3 + (X & 3) * 20) & 255, (Y * 2) & 255));
        }
    return Picture;
}

class ImageViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Area.setFrameStyle(QFrame::NoFrame);
        Area.setWidgetResizable(false);
        View = new TImageView;
        // No focus frame over the picture: these tests look at the picture's pixels.
        View->setFocusPolicy(Qt::NoFocus);
        Area.setWidget(View);
        Area.resize(300, 200);
        Loaded = TestPicture(2000, 1500);
        View->Image()->Picture().AssignImage(Loaded);
        View->Image()->SetWidth(2000);
        View->Image()->SetHeight(1500);
        Area.show();
        QApplication::processEvents();
        View->OnMouseDown = [this](Qt::MouseButton B, Qt::KeyboardModifiers, int X, int Y) {
            Calls.push_back({"down", B, X, Y});
        };
        View->OnMouseMove = [this](Qt::KeyboardModifiers, int X, int Y) { Calls.push_back({"move", {}, X, Y}); };
        View->OnMouseUp = [this](Qt::MouseButton B, Qt::KeyboardModifiers, int X, int Y) {
            Calls.push_back({"up", B, X, Y});
        };
    }

    // The part of the view the scroll area shows, as the screen shows it.
    QImage Shown() const
    {
        const QRect Visible = View->visibleRegion().boundingRect();
        return View->grab(Visible).toImage().convertToFormat(QImage::Format_RGB888);
    }
    QPoint ViewOrigin() const { return View->pos(); }  // where the view's 0,0 is in the view-port

    void Mouse(QEvent::Type Type, Qt::MouseButton Button, QPointF At, Qt::MouseButtons Held)
    {
        QMouseEvent Event(Type, At, View->mapToGlobal(At), Button, Held, Qt::NoModifier);
        QApplication::sendEvent(View, &Event);
    }
    void Key(QEvent::Type Type, bool Repeat = false)
    {
        QKeyEvent Event(Type, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), Repeat);
        QApplication::sendEvent(View, &Event);
    }
    // A wheel turn the view ignores goes on to the scroll area, as the wheel's own events do.
    void Wheel(QPointF At, int Angle, Qt::KeyboardModifiers Modifiers)
    {
        QWheelEvent Event(At, View->mapToGlobal(At), QPoint(), QPoint(0, Angle), Qt::NoButton, Modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(View, &Event);
        if (!Event.isAccepted())
            QApplication::sendEvent(Area.viewport(), &Event);
    }

    struct Call {
        const char* What;
        Qt::MouseButton Button;
        int X, Y;
    };
    QScrollArea Area;
    TImageView* View = nullptr;
    QImage Loaded;
    std::vector<Call> Calls;
};

TEST_F(ImageViewTest, ZoomKeepsThePicturePixelUnderTheAnchor)
{
    const struct {
        double From, To;
    } Cases[] = {{1, 2}, {1, 8}, {2, 1.5}, {3, 2.0 / 3}, {8, 6}, {1, 0.25}, {0.25, 1.0 / 3}, {2.0 / 3, 0.5}};
    const QPoint Pointer(157, 93);  // in the view-port
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.From << " to " << C.To);
        View->SetZoomAt(C.From, QPointF(0, 0));
        // Picture pixel (1003, 751) under the pointer, far from every edge.
        Area.horizontalScrollBar()->setValue(int(1003 * C.From) - Pointer.x());
        Area.verticalScrollBar()->setValue(int(751 * C.From) - Pointer.y());
        const QPoint Before = View->PictureAt(Pointer - ViewOrigin());
        View->SetZoomAt(C.To, Pointer - ViewOrigin());
        ASSERT_DOUBLE_EQ(View->Zoom(), C.To);
        const QPoint After = View->PictureAt(Pointer - ViewOrigin());
        // Zoomed in the very pixel stays; zoomed out a view pixel covers several.
        const int Slack = C.To >= 1 ? 0 : int(std::ceil(1 / C.To));
        EXPECT_LE(std::abs(After.x() - Before.x()), Slack) << Before.x() << " -> " << After.x();
        EXPECT_LE(std::abs(After.y() - Before.y()), Slack) << Before.y() << " -> " << After.y();
        EXPECT_EQ(View->size(), QSize(ScaledExtent(2000, C.To), ScaledExtent(1500, C.To)));
    }
}

TEST_F(ImageViewTest, MagnifiedPixelsAreCrispSquaresAndReducedFramesComeFromTheCopies)
{
    View->SetZoomAt(2, QPointF(0, 0));
    Area.horizontalScrollBar()->setValue(501);  // an odd view pixel: half a picture pixel in
    Area.verticalScrollBar()->setValue(300);
    QImage Screen = Shown();
    QPoint Origin = View->visibleRegion().boundingRect().topLeft();
    for (int Y = 0; Y < Screen.height(); ++Y)
        for (int X = 0; X < Screen.width(); ++X)
            ASSERT_EQ(Screen.pixel(X, Y), Loaded.pixel((Origin.x() + X) / 2, (Origin.y() + Y) / 2)) << X << "," << Y;

    // At a quarter every view pixel is a pixel of the second reduced copy.
    TPicturePyramid Pyramid;
    Pyramid.Rebuild(Loaded);
    View->SetZoomAt(0.25, QPointF(0, 0));
    Area.horizontalScrollBar()->setValue(77);
    Screen = Shown();
    Origin = View->visibleRegion().boundingRect().topLeft();
    ASSERT_EQ(Origin.x(), 77);
    EXPECT_EQ(Screen, Pyramid.Level(2).copy(QRect(Origin, Screen.size())));

    // Between the copies' zooms the frame is smoothed from the copy above: close to the picture
    // scaled as a whole, nowhere shifted.
    View->SetZoomAt(1.0 / 3, QPointF(0, 0));
    Area.horizontalScrollBar()->setValue(0);
    Area.verticalScrollBar()->setValue(0);
    Screen = Shown();
    const QImage Whole = Loaded.scaled(ScaledExtent(2000, 1.0 / 3), ScaledExtent(1500, 1.0 / 3), Qt::IgnoreAspectRatio,
                                       Qt::SmoothTransformation);
    double Differ = 0;
    for (int Y = 0; Y < Screen.height(); ++Y)
        for (int X = 0; X < Screen.width(); ++X)
            Differ += std::abs(qRed(Screen.pixel(X, Y)) - qRed(Whole.pixel(X, Y)));
    EXPECT_LT(Differ / (Screen.width() * Screen.height()), 6.0);
}

TEST_F(ImageViewTest, AChangeRepaintsEveryViewPixelItReachesAtEveryZoom)
{
    struct PaintSpy : QObject {
        QRegion Painted;
        bool eventFilter(QObject*, QEvent* E) override
        {
            if (E->type() == QEvent::Paint)
                Painted += static_cast<QPaintEvent*>(E)->region();
            return false;
        }
    } Spy;
    View->installEventFilter(&Spy);
    int Step = 0;
    for (const double Zoom : {1.0, 3.0, 1.5, 2.0 / 3, 0.5, 1.0 / 3, 0.3, 0.1, MinZoom}) {
        SCOPED_TRACE(Zoom);
        View->SetZoomAt(Zoom, QPointF(0, 0));
        QApplication::processEvents();
        const QImage Before = Shown();
        Spy.Painted = QRegion();
        // A small odd rectangle, as an indicator's change is, away from the copies' blocks.
        TCanvas& Canvas = View->Image()->Canvas();
        Canvas.Brush().SetColor(TColor(0x10204 * ++Step));
        Canvas.Brush().SetStyle(bsSolid);
        Canvas.Rectangle(Rect(37 + Step, 45, 61 + Step, 52));
        QApplication::processEvents();
        const QRegion Painted = Spy.Painted;  // before a grab paints it all again
        const QImage After = Shown();
        const QPoint Origin = View->visibleRegion().boundingRect().topLeft();
        int Changed = 0;
        for (int Y = 0; Y < After.height(); ++Y)
            for (int X = 0; X < After.width(); ++X)
                if (After.pixel(X, Y) != Before.pixel(X, Y)) {
                    ++Changed;
                    ASSERT_TRUE(Painted.contains(Origin + QPoint(X, Y))) << X << "," << Y;
                }
        EXPECT_GT(Changed, 0);
        // Nothing kept from before the change shows: the frame is the one a fresh view makes.
        View->SetZoomAt(Zoom == 1.0 ? 2.0 : 1.0, QPointF(0, 0));
        View->SetZoomAt(Zoom, QPointF(0, 0));
        EXPECT_EQ(Shown(), After);
        // And only around the change: a frame never repaints the whole view for it.
        EXPECT_LT(Painted.boundingRect().width(), 30 * std::max(Zoom, 1.0) + 8);
    }
}

TEST_F(ImageViewTest, EveryButtonArrivesInPicturePixelsAtEveryZoom)
{
    const struct {
        double Zoom;
        QPointF At;
        int X, Y;
    } Cases[] = {
        {1, {10.7, 20}, 10, 20}, {4, {41, 83}, 10, 20},   {4, {43.9, 80}, 10, 20},
        {0.25, {10, 5}, 40, 20}, {1.5, {15, 30}, 10, 20}, {1.0 / 3, {10, 5}, 30, 15},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Zoom);
        View->SetZoomAt(C.Zoom, QPointF(0, 0));
        for (const Qt::MouseButton Button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
            Calls.clear();
            Mouse(QEvent::MouseButtonPress, Button, C.At, Button);
            Mouse(QEvent::MouseMove, Qt::NoButton, C.At, Button);
            Mouse(QEvent::MouseButtonRelease, Button, C.At, Qt::NoButton);
            ASSERT_EQ(Calls.size(), 3u);
            for (const Call& Made : Calls) {
                EXPECT_EQ(Made.X, C.X) << Made.What;
                EXPECT_EQ(Made.Y, C.Y) << Made.What;
            }
            EXPECT_EQ(Calls[0].Button, Button);
        }
    }
}

TEST_F(ImageViewTest, ADragWithSpaceHeldPansAndTellsTheOwnerNothing)
{
    View->SetZoomAt(2, QPointF(0, 0));
    Area.horizontalScrollBar()->setValue(400);
    Area.verticalScrollBar()->setValue(300);
    Key(QEvent::KeyPress);
    Key(QEvent::KeyPress, true);  // held: the key repeats
    EXPECT_EQ(View->cursor().shape(), Qt::OpenHandCursor);
    Mouse(QEvent::MouseButtonPress, Qt::LeftButton, {100, 100}, Qt::LeftButton);
    EXPECT_EQ(View->cursor().shape(), Qt::ClosedHandCursor);
    // The view moves under the pointer: each step is measured from where the pointer was.
    Mouse(QEvent::MouseMove, Qt::NoButton, {70, 80}, Qt::LeftButton);
    Mouse(QEvent::MouseMove, Qt::NoButton, {100, 100}, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, {100, 100}, Qt::NoButton);
    EXPECT_EQ(Area.horizontalScrollBar()->value(), 400 + 30 - 30 + 30);
    EXPECT_EQ(Area.verticalScrollBar()->value(), 300 + 20 - 20 + 20);
    EXPECT_TRUE(Calls.empty());
    Key(QEvent::KeyRelease);
    EXPECT_EQ(View->cursor().shape(), Qt::ArrowCursor);

    // Without Space the button drags for the owner again; Space pressed during that drag
    // starts no pan.
    Mouse(QEvent::MouseButtonPress, Qt::RightButton, {10, 10}, Qt::RightButton);
    Key(QEvent::KeyPress);
    Mouse(QEvent::MouseButtonPress, Qt::LeftButton, {12, 10}, Qt::RightButton | Qt::LeftButton);
    Mouse(QEvent::MouseMove, Qt::NoButton, {50, 10}, Qt::RightButton | Qt::LeftButton);
    Key(QEvent::KeyRelease);
    ASSERT_EQ(Calls.size(), 3u);
    EXPECT_STREQ(Calls[1].What, "down");
    EXPECT_EQ(Calls[2].X, 25);
    EXPECT_EQ(Area.horizontalScrollBar()->value(), 430);
}

TEST_F(ImageViewTest, TheWheelScrollsAndWithCtrlZoomsAroundThePointer)
{
    int Changes = 0;
    View->OnZoomChange = [&] { ++Changes; };
    Wheel({100, 100}, -120, Qt::NoModifier);
    EXPECT_GT(Area.verticalScrollBar()->value(), 0);
    EXPECT_EQ(View->Zoom(), 1.0);

    const QPoint Pointer = QPoint(120, 90) + ViewOrigin();  // in the view-port
    const QPoint Under = View->PictureAt(Pointer - ViewOrigin());
    Wheel(Pointer - ViewOrigin(), 120, Qt::ControlModifier);
    EXPECT_EQ(View->Zoom(), 1.5);
    EXPECT_EQ(View->PictureAt(Pointer - ViewOrigin()), Under);
    // A fine wheel zooms once its turns make a notch.
    Wheel(Pointer - ViewOrigin(), -60, Qt::ControlModifier);
    EXPECT_EQ(View->Zoom(), 1.5);
    Wheel(Pointer - ViewOrigin(), -60, Qt::ControlModifier);
    EXPECT_EQ(View->Zoom(), 1.0);
    EXPECT_EQ(Changes, 2);
}

TEST_F(ImageViewTest, FitShowsTheWholePictureAndAHundredPercentComesBack)
{
    View->ZoomToFit();
    EXPECT_DOUBLE_EQ(View->Zoom(), std::min(300.0 / 2000, 200.0 / 1500));
    QApplication::processEvents();
    EXPECT_LE(View->width(), Area.viewport()->width());
    EXPECT_LE(View->height(), Area.viewport()->height());
    EXPECT_EQ(Area.horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(Area.verticalScrollBar()->maximum(), 0);
    View->SetZoom(1.0);
    EXPECT_EQ(View->size(), QSize(2000, 1500));
    // The view never touches the picture.
    EXPECT_EQ(View->Image()->Picture().Image(), Loaded);
}

TEST_F(ImageViewTest, AnOutlineShowsOnlyWhileThePictureIsReduced)
{
    const QImage Plain = Shown();
    View->SetOutline(Rect(20, 20, 120, 80));
    QApplication::processEvents();
    EXPECT_EQ(Shown(), Plain);

    View->SetOutline(TRect());
    View->SetZoomAt(0.25, QPointF(0, 0));
    const QImage Reduced = Shown();
    View->SetOutline(Rect(20, 20, 120, 80));
    const QImage Outlined = Shown();
    // Its four sides at a quarter: 5..29 across, 5..19 down; nothing inside or outside changes.
    for (int Y = 0; Y < 40; ++Y)
        for (int X = 0; X < 40; ++X) {
            const bool OnLine =
                ((X == 5 || X == 29) && Y >= 5 && Y <= 19) || ((Y == 5 || Y == 19) && X >= 5 && X <= 29);
            if (!OnLine) {
                EXPECT_EQ(Outlined.pixel(X, Y), Reduced.pixel(X, Y)) << X << "," << Y;
            }
        }
    EXPECT_TRUE(Outlined.pixel(5, 5) == qRgb(0, 0, 0) || Outlined.pixel(5, 5) == qRgb(255, 255, 255));
    EXPECT_NE(Outlined, Reduced);
    EXPECT_EQ(View->Image()->Picture().Image(), Loaded);
}

}  // namespace
