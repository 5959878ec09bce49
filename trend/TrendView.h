#pragma once

#include "trend/TrendBands.h"
#include "trend/TrendReader.h"
#include "trend/TrendReduce.h"

#include <QWidget>

#include <functional>
#include <vector>

class QPainter;

// The trend's drawing: the first indicator's bands in muted shades, each indicator's values as
// min/max per pixel column (strong colour only where the value was in a warning or an alarm by its
// own bounds), no line across a time its quality was not good (a grey tick under it instead), and
// the journal's raise, acknowledge and return marks. A drag moves the time, the wheel zooms it;
// both tell OnSpanChanged. The data is kept as read and folded for the span shown at each paint, so
// a drag moves what was read at once while the new read comes.
class TTrendView : public QWidget {
public:
    explicit TTrendView(QWidget* Parent = nullptr);

    void SetIndicators(const std::vector<TTrendIndicator>& Indicators);
    const std::vector<TTrendIndicator>& Indicators() const { return FIndicators; }
    void SetSpan(qint64 FromMs, qint64 ToMs);
    qint64 FromMs() const { return FFromMs; }
    qint64 ToMs() const { return FToMs; }
    void SetData(const TTrendData& Data);
    const TTrendData& Data() const { return FData; }
    // Said over the plot (no history, a store's fault); empty: nothing.
    void SetNote(const QString& Text);
    QString Note() const { return FNote; }
    // The plot's width in pixels: how many columns a read asks for.
    int PlotWidth() const;
    // The pixel columns of one indicator over the span shown.
    std::vector<TTrendPixel> Pixels(std::size_t Index) const;

    // The user moved or zoomed the time.
    std::function<void(qint64 FromMs, qint64 ToMs)> OnSpanChanged;
    std::function<void()> OnResized;
    // A paint with data finished.
    std::function<void()> OnPainted;

    static QColor SeriesColor(std::size_t Index);

protected:
    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void wheelEvent(QWheelEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;

private:
    // TrendPaint.cpp.
    struct TScale {
        QRect Plot;
        qint64 FromMs = 0;
        qint64 ToMs = 0;
        double Lo = 0;
        double Hi = 1;
        double X(qint64 T) const;
        double Y(double V) const;
    };
    TScale Scale() const;
    QRect PlotRect() const;
    void PaintBands(QPainter& P, const TScale& S) const;
    void PaintSeries(QPainter& P, const TScale& S, std::size_t Index) const;
    void PaintMarks(QPainter& P, const TScale& S) const;
    void PaintAxes(QPainter& P, const TScale& S) const;
    void PaintLegend(QPainter& P, const TScale& S) const;

    std::vector<TTrendIndicator> FIndicators;
    TTrendData FData;
    QString FNote;
    qint64 FFromMs = 0;
    qint64 FToMs = 1;
    bool FDragging = false;
    int FDragX = 0;
    qint64 FDragFromMs = 0;
    qint64 FDragToMs = 0;
};
