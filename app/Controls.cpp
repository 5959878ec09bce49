/*
 * Small widgets built on Qt's: a raised panel with a centred caption, a sunken plain-text label, a
 * horizontal slider whose tick spacing follows its range and width, and a lookup of a combo box's
 * current text.
 */
#include "app/Controls.h"

#include <QPainter>
#include <QResizeEvent>
#include <algorithm>

TPanel::TPanel(QWidget* Parent) : QFrame(Parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
}

void TPanel::SetCaption(const QString& Value)
{
    FCaption = Value;
    update();
}

void TPanel::paintEvent(QPaintEvent* Event)
{
    QFrame::paintEvent(Event);
    if (FCaption.isEmpty())
        return;
    QPainter Painter(this);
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
    setTickPosition(QSlider::TicksBelow);
    setTickInterval(1);
    setPageStep(2);
}

void TTrackBar::SetMin(long long Value)
{
    // Clamped to ±RangeLimit before the cast to int, so a wide value cannot wrap.
    setMinimum(int(std::clamp<long long>(Value, -RangeLimit, RangeLimit)));
}

void TTrackBar::SetMax(long long Value)
{
    setMaximum(int(std::clamp<long long>(Value, -RangeLimit, RangeLimit)));
}

void TTrackBar::sliderChange(SliderChange Change)
{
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
    const long long Span = (long long)maximum() - minimum();
    const long long Room = std::max(1, width() / 3);   // at least 3 pixels per tick
    // Rounds up: a span of 1000 on a 300-pixel slider gives Room 100 and a tick every 10 values.
    setTickInterval(int(std::max<long long>(1, (Span + Room - 1) / Room)));
}

int ItemIndex(const QComboBox* Box)
{
    // Needs an exact, case-sensitive match of the shown text; gives -1 when the text is not one of
    // the items.
    return Box->findText(Box->currentText(), Qt::MatchFixedString | Qt::MatchCaseSensitive);
}
