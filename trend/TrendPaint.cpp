// The trend's picture: bands, values, gaps, marks, axes and legend.
#include "trend/TrendView.h"

#include <QDateTime>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Pixels between the widget's edge and the plot, where the axis labels and the legend go.
constexpr int LeftMargin = 56, RightMargin = 8, TopMargin = 22, BottomMargin = 22;

// Pale background fills for the value bands, one per zone.
QColor BandColor(TTrendZone Zone)
{
    switch (Zone) {
    case TTrendZone::Warning: return {250, 241, 214};
    case TTrendZone::Alarm: return {248, 222, 222};
    case TTrendZone::Normal: break;
    }
    return {236, 242, 236};
}

QColor StrongColor(TTrendZone Zone)
{
    // PenFor calls this only for zones other than Normal, so anything but Alarm is orange.
    return Zone == TTrendZone::Alarm ? QColor(220, 0, 0) : QColor(240, 140, 0);
}

TTrendZone Worse(TTrendZone A, TTrendZone B)
{
    // Relies on the enum's order Normal < Warning < Alarm to pick the more severe zone.
    return int(A) > int(B) ? A : B;
}

// The scale's range of the indicators that have one; else the values' own.
std::pair<double, double> ValueRange(const std::vector<TTrendIndicator>& Indicators,
                                     const std::vector<std::vector<TTrendPixel>>& Pixels)
{
    double Lo = 0, Hi = 0;
    bool Any = false;
    const auto Take = [&](double A, double B) {
        Lo = Any ? std::min(Lo, A) : A;
        Hi = Any ? std::max(Hi, B) : B;
        Any = true;
    };
    for (const TTrendIndicator& I : Indicators)
        if (I.Bounds.Min < I.Bounds.Max)
            Take(double(I.Bounds.Min), double(I.Bounds.Max));
    // Pixel extents count only when no indicator has a scale, so a scale always wins over the
    // data.
    if (!Any)
        for (const auto& Column : Pixels)
            for (const TTrendPixel& P : Column)
                if (P.Has && std::isfinite(P.Min) && std::isfinite(P.Max))
                    Take(P.Min, P.Max);
    // A flat or empty range is widened by one each way: values all at 20 give 19..21, and nothing
    // at all gives -1..1.
    if (!Any || !(Lo < Hi))
        return {Lo - 1, Hi + 1};
    return {Lo, Hi};
}

QString TimeLabel(qint64 T, qint64 SpanMs)
{
    const QDateTime At = QDateTime::fromMSecsSinceEpoch(T);
    // Spans up to two days show only the time of day; longer ones add the day and month.
    return At.toString(SpanMs <= 2LL * 24 * 3600'000 ? QStringLiteral("HH:mm") : QStringLiteral("dd.MM HH:mm"));
}

}  // namespace

double TTrendView::TScale::X(qint64 T) const
{
    // FromMs maps to the plot's left edge and ToMs to left plus width.
    return Plot.left() + double(T - FromMs) * Plot.width() / double(ToMs - FromMs);
}

double TTrendView::TScale::Y(double V) const
{
    // Values beyond Lo..Hi are held at the plot's edge; Y grows downward, so Lo lands on the
    // bottom.
    const double Clipped = std::clamp(V, Lo, Hi);
    return Plot.bottom() - (Clipped - Lo) * Plot.height() / (Hi - Lo);
}

QRect TTrendView::PlotRect() const
{
    return rect().adjusted(LeftMargin, TopMargin, -RightMargin, -BottomMargin);
}

TTrendView::TScale TTrendView::Scale() const
{
    TScale S;
    S.Plot = PlotRect();
    S.FromMs = FFromMs;
    S.ToMs = FToMs;
    std::vector<std::vector<TTrendPixel>> All;
    // Pixels are reduced here only when ValueRange needs them, that is when no indicator has a
    // scale of its own.
    if (std::none_of(FIndicators.begin(), FIndicators.end(), [](const auto& I) { return I.Bounds.Min < I.Bounds.Max; }))
        for (std::size_t I = 0; I < FData.Trends.size(); ++I)
            All.push_back(Pixels(I));
    std::tie(S.Lo, S.Hi) = ValueRange(FIndicators, All);
    return S;
}

void TTrendView::paintEvent(QPaintEvent*)
{
    QPainter P(this);
    P.fillRect(rect(), palette().base());
    const TScale S = Scale();
    // Bands go first as the background. Series and marks follow, clipped to the plot with one
    // pixel of slack above, right and below. Axes and legend are drawn outside the clip, and the
    // note goes on top.
    PaintBands(P, S);
    P.save();
    P.setClipRect(S.Plot.adjusted(0, -1, 1, 1));
    for (std::size_t I = 0; I < FData.Trends.size() && I < FIndicators.size(); ++I)
        PaintSeries(P, S, I);
    PaintMarks(P, S);
    P.restore();
    PaintAxes(P, S);
    PaintLegend(P, S);
    if (!FNote.isEmpty()) {
        P.setPen(palette().color(QPalette::Text));
        P.drawText(S.Plot.adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap, FNote);
    }
    // Fires only once trend data exists; the pane uses it to learn when its newest answer is on
    // screen.
    if (OnPainted && !FData.Trends.empty())
        OnPainted();
}

void TTrendView::PaintBands(QPainter& P, const TScale& S) const
{
    P.fillRect(S.Plot, BandColor(TTrendZone::Normal));
    if (FIndicators.empty())
        return;
    // The first indicator's: several scales' bands over one another would say nothing.
    const TTrendIndicator& I = FIndicators.front();
    for (const TTrendBand& B : TrendBands(I.Mode, I.Bounds)) {
        // The top comes from Hi because Y is inverted, and right() + 1 covers the plot's last
        // pixel column.
        const QRectF Band(QPointF(S.Plot.left(), S.Y(B.Hi)), QPointF(S.Plot.right() + 1, S.Y(B.Lo)));
        P.fillRect(Band, BandColor(B.Zone));
    }
}

void TTrendView::PaintSeries(QPainter& P, const TScale& S, std::size_t Index) const
{
    const TTrendIndicator& I = FIndicators[Index];
    const std::vector<TTrendPixel> Columns = Pixels(Index);
    const QColor Own = SeriesColor(Index);
    const auto ZoneOf = [&](const TTrendPixel& C) {
        return Worse(TrendZoneOf(I.Mode, I.Bounds, C.Min), TrendZoneOf(I.Mode, I.Bounds, C.Max));
    };
    const auto PenFor = [&](TTrendZone Zone) { return QPen(Zone == TTrendZone::Normal ? Own : StrongColor(Zone), 0); };
    int Last = -1;  // the last column with values the line may join from
    for (int X = 0; X < int(Columns.size()); ++X) {
        const TTrendPixel& C = Columns[std::size_t(X)];
        // Each column's line is drawn through the centre of its pixel.
        const double Px = S.Plot.left() + X + 0.5;
        if (C.Gap) {
            // No line into or out of it; a tick under the plot, one row per indicator.
            P.setPen(QColor(150, 150, 150));
            // Index 0's tick sits 2 px above the bottom, index 1's 5 px, and so on, so the
            // indicators' gap ticks stay apart.
            const double Y = S.Plot.bottom() - 2 - 3 * double(Index);
            P.drawLine(QPointF(Px, Y), QPointF(Px, Y - 1));
        }
        if (!C.Has)
            continue;
        const TTrendZone Zone = ZoneOf(C);
        if (Last >= 0 && !C.Gap) {
            // The join takes the worse of its two ends: a step out of the normal shows strong.
            const TTrendPixel& Before = Columns[std::size_t(Last)];
            // The join starts at this column's midpoint held within the previous column's extent,
            // and ends at that level held within this one's. With previous 18..22 and this 88..92,
            // it runs from 22 up to 88.
            const double From = std::clamp((C.Min + C.Max) / 2, Before.Min, Before.Max);
            P.setPen(PenFor(Worse(Zone, ZoneOf(Before))));
            P.drawLine(QPointF(S.Plot.left() + Last + 0.5, S.Y(From)),
                       QPointF(Px, S.Y(std::clamp(From, C.Min, C.Max))));
        }
        P.setPen(PenFor(Zone));
        // The column's own min–max bar, coloured by the worse zone of its two ends.
        P.drawLine(QPointF(Px, S.Y(C.Min)), QPointF(Px, S.Y(C.Max)));
        // A gap column that has values still gets its bar but is joined to neither side.
        Last = C.Gap ? -1 : X;
    }
}

void TTrendView::PaintMarks(QPainter& P, const TScale& S) const
{
    for (const THistoryJournalRow& R : FData.Journal) {
        QColor Color;
        // Only raise, ack and return events are marked; other journal rows are skipped.
        if (R.Event == QLatin1String("raise"))
            Color = QColor(220, 0, 0);
        else if (R.Event == QLatin1String("ack"))
            Color = QColor(30, 90, 220);
        else if (R.Event == QLatin1String("return"))
            Color = QColor(0, 150, 60);
        else
            continue;
        const double X = S.X(R.TimeMs);
        P.setPen(QPen(Color, 1, Qt::DotLine));
        P.drawLine(QPointF(X, S.Plot.top()), QPointF(X, S.Plot.bottom()));
        P.setPen(Qt::NoPen);
        P.setBrush(Color);
        const QPointF Tip(X, S.Plot.top() + 7);
        // A small filled triangle pointing down, its tip 7 px below the plot's top.
        P.drawPolygon(QPolygonF({Tip, Tip + QPointF(-4, -7), Tip + QPointF(4, -7)}));
    }
}

void TTrendView::PaintAxes(QPainter& P, const TScale& S) const
{
    P.setPen(palette().color(QPalette::Text));
    // The brush left set by PaintMarks is cleared so the frame below is not filled.
    P.setBrush(Qt::NoBrush);
    // One extra pixel on the right matches the band fill's right() + 1.
    P.drawRect(S.Plot.adjusted(0, 0, 1, 0));
    const QFontMetrics M(font());
    constexpr int Ticks = 4;
    for (int K = 0; K <= Ticks; ++K) {
        // Five labels each way at quarters of the range: Lo 0 and Hi 100 give 0, 25, 50, 75, 100.
        const double V = S.Lo + (S.Hi - S.Lo) * K / Ticks;
        const double Y = S.Y(V);
        P.drawText(QRectF(0, Y - M.height() / 2.0, LeftMargin - 4, M.height()), Qt::AlignRight | Qt::AlignVCenter,
                   QString::number(V, 'g', 4));
        const qint64 T = S.FromMs + (S.ToMs - S.FromMs) * K / Ticks;
        const double X = S.X(T);
        const int Align = K == 0 ? Qt::AlignLeft : K == Ticks ? Qt::AlignRight : Qt::AlignHCenter;
        // The first time label is left-aligned from the left edge and the last right-aligned to
        // the right edge, so neither runs past the plot; the rest are centred in a 100 px box.
        const double Left = K == 0 ? X : K == Ticks ? X - 100 : X - 50;
        P.drawText(QRectF(Left, S.Plot.bottom() + 3, 100, M.height()), Align, TimeLabel(T, S.ToMs - S.FromMs));
    }
}

void TTrendView::PaintLegend(QPainter& P, const TScale& S) const
{
    const QFontMetrics M(font());
    int X = S.Plot.left();
    for (std::size_t I = 0; I < FIndicators.size(); ++I) {
        const TTrendIndicator& Ind = FIndicators[I];
        QString Text = Ind.Name.isEmpty() ? Ind.Id : Ind.Name;
        if (!Ind.Units.isEmpty())
            Text += QStringLiteral(", ") + Ind.Units;
        P.fillRect(QRect(X, 6, 12, 10), SeriesColor(I));
        P.setPen(palette().color(QPalette::Text));
        P.drawText(QPoint(X + 16, 15), Text);
        // A 12 px swatch, 4 px space, the text and a 12 px gap: 28 plus the text's width.
        X += 28 + M.horizontalAdvance(Text);
    }
}

QColor TTrendView::SeriesColor(std::size_t Index)
{
    static const QColor Colors[] = {{30, 60, 140}, {20, 120, 110}, {120, 60, 150}, {110, 80, 40}};
    // Colours repeat by index modulo four.
    return Colors[Index % 4];
}
