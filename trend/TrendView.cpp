/*
 * Keeps the trend widget's span, indicators, note and last read data, and turns mouse input into
 * span changes. Each setter stores its value and schedules a repaint; SetIndicators also clears
 * the data, which belonged to the old indicators. A drag shifts the span that was captured at
 * press by the cursor's movement, converted to time. The wheel rescales the span about the cursor.
 * Both go through SetSpan and then report the new span through OnSpanChanged.
 */
#include "trend/TrendView.h"

#include "trend/TrendRanges.h"

#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

TTrendView::TTrendView(QWidget* Parent) : QWidget(Parent)
{
    setMinimumSize(240, 160);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::OpenHandCursor);
}

void TTrendView::SetIndicators(const std::vector<TTrendIndicator>& Indicators)
{
    FIndicators = Indicators;
    FData = {};
    update();
}

void TTrendView::SetSpan(qint64 FromMs, qint64 ToMs)
{
    FFromMs = FromMs;
    // An end at or before the start becomes FromMs + 1, so the span is never zero and the
    // divisions by it elsewhere stay valid.
    FToMs = std::max(ToMs, FromMs + 1);
    update();
}

void TTrendView::SetData(const TTrendData& Data)
{
    FData = Data;
    update();
}

void TTrendView::SetNote(const QString& Text)
{
    FNote = Text;
    update();
}

int TTrendView::PlotWidth() const
{
    return std::max(1, PlotRect().width());
}

std::vector<TTrendPixel> TTrendView::Pixels(std::size_t Index) const
{
    if (Index >= FData.Trends.size())
        return {};
    return ReduceTrend(FData.Trends[Index], FFromMs, FToMs, PlotWidth());
}

void TTrendView::mousePressEvent(QMouseEvent* Event)
{
    if (Event->button() != Qt::LeftButton)
        return;
    FDragging = true;
    FDragX = Event->position().toPoint().x();
    FDragFromMs = FFromMs;
    FDragToMs = FToMs;
    setCursor(Qt::ClosedHandCursor);
}

void TTrendView::mouseMoveEvent(QMouseEvent* Event)
{
    if (!FDragging)
        return;
    // Dragging to the right brings earlier times in from the left.
    const long double Span = FDragToMs - FDragFromMs;
    // Example: with a 3 600 000 ms span over 600 pixels, a drag 60 pixels to the right gives a
    // shift of 60 × 3 600 000 / 600 = 360 000, and both ends move back by that amount.
    const qint64 Shift = qint64(std::llround((Event->position().toPoint().x() - FDragX) * Span / PlotWidth()));
    SetSpan(FDragFromMs - Shift, FDragToMs - Shift);
    if (OnSpanChanged)
        OnSpanChanged(FFromMs, FToMs);
}

void TTrendView::mouseReleaseEvent(QMouseEvent*)
{
    FDragging = false;
    setCursor(Qt::OpenHandCursor);
}

void TTrendView::wheelEvent(QWheelEvent* Event)
{
    const int Delta = Event->angleDelta().y();
    if (Delta == 0)
        return;
    // The time under the cursor stays where it is.
    const QRect Plot = PlotRect();
    const long double Part =
        std::clamp((Event->position().x() - Plot.left()) / double(std::max(1, Plot.width())), 0.0, 1.0);
    const qint64 Span = FToMs - FFromMs;
    const qint64 Wanted = std::clamp<qint64>(qint64(Span * (Delta > 0 ? 0.8L : 1.25L)), TrendMinSpanMs, TrendMaxSpanMs);
    const qint64 Anchor = FFromMs + qint64(Part * Span);
    // Example: with a one-hour span, the wheel turned up and the cursor a quarter of the way
    // across, Wanted is 2 880 000, Anchor is FFromMs + 900 000, and the new start is Anchor − 720
    // 000.
    const qint64 From = Anchor - qint64(Part * Wanted);
    SetSpan(From, From + Wanted);
    if (OnSpanChanged)
        OnSpanChanged(FFromMs, FToMs);
    Event->accept();
}

void TTrendView::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    if (OnResized)
        OnResized();
}
