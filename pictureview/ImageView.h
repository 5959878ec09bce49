#pragma once

#include "graphics/PicturePyramid.h"
#include "graphics/TImage.h"
#include "pictureview/ScreenCache.h"

#include <QWidget>
#include <functional>
#include <vector>

class QAbstractScrollArea;

// Shows a TImage at its control size times the zoom and repaints only the rectangles the
// picture reports as changed. At 100 % the picture shows unscaled; zoomed in, each picture pixel
// becomes a crisp square; zoomed out, the view draws from reduced copies of the picture, never
// from the whole of a large one. Mouse events of any button arrive in picture pixels at every
// zoom; while a button is held they keep coming from outside the widget too. It takes the focus
// (by click or Tab) and then shows a focus frame around its visible part, on the screen only.
//
// Inside a scroll area (the view as its widget) it also pans and zooms by hand: Ctrl+wheel
// zooms around the pointer, a drag with Space held moves the picture, the wheel and the scroll
// bars scroll it as usual.
class TImageView : public QWidget {
    Q_OBJECT
public:
    explicit TImageView(QWidget* Parent = nullptr);
    ~TImageView() override;

    static constexpr int FocusRingWidth = 2;

    TImage* Image() { return &FImage; }

    std::function<void(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)> OnMouseDown;
    std::function<void(Qt::KeyboardModifiers Shift, int X, int Y)> OnMouseMove;
    std::function<void(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)> OnMouseUp;

    // The zoom, 1 at 100 %, between MinZoom and MaxZoom (pictureview/ZoomMath.h).
    double Zoom() const { return FZoom; }
    // Keeps the picture point under Anchor (view pixels) where it is on the screen, as far as
    // the scroll area lets it. May throw std::bad_alloc making the reduced copies.
    void SetZoomAt(double Value, const QPointF& Anchor);
    // Around the middle of what the scroll area shows.
    void SetZoom(double Value);
    // One step of the ladder, around the pointer while it is over the scroll area.
    void ZoomIn();
    void ZoomOut();
    // The whole picture in the scroll area.
    void ZoomToFit();
    std::function<void()> OnZoomChange;

    // The picture pixel under a point of the view.
    QPoint PictureAt(const QPointF& Point) const;
    // The scroll area the view is the widget of, if any.
    QAbstractScrollArea* ScrollArea() const;

    // A rectangle of the picture outlined on the screen only, while the zoom is below 100 %: a
    // frame of single pixels drawn into the picture fades away when the picture is reduced.
    void SetOutline(const TRect& R);
    TRect Outline() const { return FOutline; }

    // A thin frame drawn just outside R (picture pixels) on the screen only, never into the
    // picture, at any zoom; an empty R: none.
    void SetSelectionRect(const QRect& R);
    QRect SelectionRect() const { return FSelection.isEmpty() ? QRect() : FSelection.first(); }
    // Such a frame around each of several rectangles; empty ones are left out.
    void SetSelectionRects(const QList<QRect>& Rects);
    const QList<QRect>& SelectionRects() const { return FSelection; }
    // The rubber band of a selection by the mouse, on the screen only; an empty R: none.
    void SetBandRect(const QRect& R);
    QRect BandRect() const { return FBand; }

    // A key pressed or let go while the view has the focus, before the view or its scroll area
    // see it; true: the owner took it.
    std::function<bool(const QKeyEvent& Event)> OnKey;

    // Guide lines across the whole picture on the screen only, never into the picture: columns
    // at picture x coordinates, rows at y (each on the picture pixel that starts there); empty
    // lists: none.
    void SetGuides(const std::vector<int>& Columns, const std::vector<int>& Rows);
    const std::vector<int>& GuideColumns() const { return FGuideColumns; }
    const std::vector<int>& GuideRows() const { return FGuideRows; }

    // Frames around parts of the picture (an operator's alarms) on the screen only, never into the
    // picture, a few pixels outside each rectangle at any zoom. A blinking one shows only while the
    // phase is on; a change repaints only the frames' own places.
    struct TMark {
        QRect Rect;  // picture pixels
        QColor Color;
        bool Blinks = false;
        bool operator==(const TMark&) const = default;
    };
    void SetMarks(QList<TMark> Marks);
    const QList<TMark>& Marks() const { return FMarks; }
    void SetMarkPhase(bool On);
    bool MarkPhase() const { return FMarkPhase; }
    // The view pixels a mark covers.
    QRect MarkFrameRect(const QRect& R) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void wheelEvent(QWheelEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void keyReleaseEvent(QKeyEvent* Event) override;
    void focusInEvent(QFocusEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;
    void moveEvent(QMoveEvent* Event) override;

private:
    // ImageView.cpp: what the view shows.
    QSize ScaledSize() const;
    void PictureChanged(const TRect& R);
    // The view pixels a change of R reaches at this zoom.
    QRect ScreenRectOfChange(const TRect& R) const;
    void PaintPicture(QPainter& Painter, const QRect& Shown);
    void PaintReducedPicture(QPainter& Painter, const QRect& Shown);
    void PaintFrames(QPainter& Painter);
    // Where the focus frame goes: around the part of the picture its scroll box shows.
    QRect FocusFrameRect() const;
    // The reduced copies, made anew when a change has left them behind.
    const TPicturePyramid& CurrentPyramid();

    // ImageViewZoom.cpp: where zooming by key centres.
    QPointF ZoomAnchor() const;
    // ImageViewInput.cpp: the Space drag.
    void PanBy(const QPointF& Delta);
    void ShowPanCursor();
    // The selection frame's place on the screen, one pixel outside the indicator at any zoom.
    QRect SelectionFrameRect(const QRect& R) const;
    void PaintSelection(QPainter& Painter) const;
    // ImageViewGuides.cpp: the guide lines' places on the screen.
    QRect GuideColumnRect(int X) const;
    QRect GuideRowRect(int Y) const;
    void UpdateGuides();
    void PaintGuides(QPainter& Painter) const;
    void PaintBand(QPainter& Painter) const;
    // ImageViewMarks.cpp.
    void PaintMarks(QPainter& Painter, const QRect& Area) const;

    TImage FImage;
    double FZoom = 1.0;
    TPicturePyramid FPyramid;
    bool FPyramidStale = true;  // the copies are not made, or behind the picture
    TScreenCache FScreen;       // reduced frames between the copies' zooms
    TRect FOutline;
    QList<QRect> FSelection;
    std::vector<int> FGuideColumns;
    std::vector<int> FGuideRows;
    QRect FBand;
    QList<TMark> FMarks;
    bool FMarkPhase = true;
    bool FSpaceHeld = false;
    bool FPanning = false;
    QPointF FPanFrom;                            // global position of the last pan step
    Qt::MouseButtons FForwarded = Qt::NoButton;  // held buttons whose press went to OnMouseDown
    int FWheelRest = 0;                          // Ctrl+wheel turns short of a zoom step
};
