/*
 * Supplies the window's small control classes: a captioned raised panel, a sunken static text, a
 * track bar and a combo-box lookup. The track bars share one proxy style that fixes the thumb
 * length and defers every other metric to the application's style. A track bar recomputes its tick
 * spacing whenever its range or width changes, and SetMin and SetMax clamp the range before it
 * reaches QSlider's int range.
 */
#include "app/window/Controls.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QResizeEvent>
#include <QStyleOptionSlider>
#include <algorithm>

namespace {

// The application's style with the track bars' thumb length.
class TTrackBarStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    // Only the thumb length is replaced; every other metric comes from the base style.
    int pixelMetric(PixelMetric Metric, const QStyleOption* Option, const QWidget* Widget) const override
    {
        if (Metric == PM_SliderLength)
            return TTrackBar::ThumbLength;
        return QProxyStyle::pixelMetric(Metric, Option, Widget);
    }
};

// One style for every track bar, living as long as the application.
QStyle* TrackBarStyle()
{
    // QPointer goes null if the application deletes its child style, and the next call then builds
    // a new one on the current style's name.
    static QPointer<TTrackBarStyle> Style;
    if (!Style) {
        Style = new TTrackBarStyle(QApplication::style()->name());
        Style->setParent(qApp);
    }
    return Style;
}

}  // namespace

TFramePanel::TFramePanel(QWidget* Parent) : QFrame(Parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
}

void TFramePanel::SetCaption(const QString& Value)
{
    FCaption = Value;
    // Repaints so the new caption is drawn.
    update();
}

void TFramePanel::paintEvent(QPaintEvent* Event)
{
    QFrame::paintEvent(Event);
    if (FCaption.isEmpty())
        return;
    QPainter Painter(this);
    // Drawn after the frame, centred in the contents; child widgets paint over it.
    Painter.drawText(contentsRect(), Qt::AlignCenter, FCaption);
}

TStaticText::TStaticText(QWidget* Parent) : QLabel(Parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTextFormat(Qt::PlainText);
}

TTrackBar::TTrackBar(QWidget* Parent) : QSlider(Qt::Horizontal, Parent)
{
    // The interval of 1 lasts only until AdjustTicks runs on a range change or resize.
    setStyle(TrackBarStyle());
    setTickPosition(QSlider::TicksBelow);
    setTickInterval(1);
    setPageStep(2);
}

QRect TTrackBar::ThumbRect() const
{
    QStyleOptionSlider Option;
    initStyleOption(&Option);
    return style()->subControlRect(QStyle::CC_Slider, &Option, QStyle::SC_SliderHandle, this);
}

void TTrackBar::SetMin(long long Value)
{
    // Clamped before narrowing to int: 5'000'000'000 becomes 1'000'000'000.
    setMinimum(int(std::clamp<long long>(Value, -RangeLimit, RangeLimit)));
}

void TTrackBar::SetMax(long long Value)
{
    setMaximum(int(std::clamp<long long>(Value, -RangeLimit, RangeLimit)));
}

void TTrackBar::sliderChange(SliderChange Change)
{
    // The interval is set before QSlider handles the change, so its repaint uses the new ticks.
    if (Change == SliderRangeChange)
        AdjustTicks();
    QSlider::sliderChange(Change);
}

void TTrackBar::resizeEvent(QResizeEvent* Event)
{
    QSlider::resizeEvent(Event);
    AdjustTicks();
}

void TTrackBar::AdjustTicks()
{
    // long long because the span can reach 2'000'000'000 at the clamped limits. A width of 300
    // gives Room 100, so a span of 1000 gives an interval of (1000+99)/100 = 10. A span of 0 still
    // gives 1.
    const long long Span = (long long)maximum() - minimum();
    const long long Room = std::max(1, width() / 3);  // at least 3 pixels per tick
    setTickInterval(int(std::max<long long>(1, (Span + Room - 1) / Room)));
}

int ItemIndex(const QComboBox* Box)
{
    // MatchFixedString alone ignores case; MatchCaseSensitive makes the match exact.
    return Box->findText(Box->currentText(), Qt::MatchFixedString | Qt::MatchCaseSensitive);
}
