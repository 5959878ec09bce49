#pragma once

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QSlider>
#include <QString>

// A raised panel of controls; its caption is drawn in the middle, under whatever covers it. Not
// to be confused with the indicator panel (panel/Panel.h), which the window holds beside it.
class TFramePanel : public QFrame {
    Q_OBJECT
public:
    explicit TFramePanel(QWidget* Parent = nullptr);
    QString Caption() const { return FCaption; }
    void SetCaption(const QString& Value);

protected:
    void paintEvent(QPaintEvent* Event) override;

private:
    QString FCaption;
};

// A static text: a label in a sunken frame. A class of its own so the hint switch can tell
// it from a plain label.
class TStaticText : public QLabel {
    Q_OBJECT
public:
    explicit TStaticText(QWidget* Parent = nullptr);
};

// A horizontal slider with a tick under every position. On a wide range the ticks thin out
// so they stay a few pixels apart, and the range is held to +-1e9: the style's tick loop
// must not run for billions of steps or overflow. Its thumb is ThumbLength pixels long,
// whatever the style's own length.
class TTrackBar : public QSlider {
    Q_OBJECT
public:
    static constexpr int RangeLimit = 1'000'000'000;
    static constexpr int ThumbLength = 16;

    explicit TTrackBar(QWidget* Parent = nullptr);
    void SetMin(long long Value);
    void SetMax(long long Value);
    // Where the style puts the thumb, in the track bar's coordinates.
    QRect ThumbRect() const;

protected:
    void sliderChange(SliderChange Change) override;
    void resizeEvent(QResizeEvent* Event) override;

private:
    void AdjustTicks();
};

// The index of the item whose text equals the box's text exactly; -1 when none does.
int ItemIndex(const QComboBox* Box);
