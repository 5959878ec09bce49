/*
 * Computes new top-left corners for lined-up or spaced-out rectangles one axis at a time: each
 * rectangle becomes a span (start, length) on x or y, Starts finds the spans' joint bounds and
 * places each span, and Arranged writes the new starts back into the corners, leaving the other
 * coordinate as it was. The arithmetic is in long long so sums of int coordinates cannot overflow,
 * and results are clamped to int on the way out.
 */
#include "app/commands/Arrange.h"

#include <algorithm>
#include <climits>
#include <numeric>

namespace {

// One axis of a rectangle: where it starts and how long it is.
struct TSpan {
    long long Start;
    long long Length;
    long long End() const { return Start + Length; }
};

// A start worked out in long long, such as High - Length, can fall outside int, so it is clamped
// rather than wrapped.
int Saturated(long long Value)
{
    return int(std::clamp<long long>(Value, INT_MIN, INT_MAX));
}

// Rounds toward minus infinity, where C++ division truncates toward zero: FloorDiv(-3, 2) gives
// -2, while -3 / 2 is -1. Room goes negative when spread spans overlap.
long long FloorDiv(long long A, long long B)
{
    const long long Q = A / B;
    return (A % B != 0 && (A < 0) != (B < 0)) ? Q - 1 : Q;
}

std::vector<TSpan> Spans(const std::vector<QRect>& Rects, bool Across)
{
    std::vector<TSpan> Result;
    Result.reserve(Rects.size());
    for (const QRect& R : Rects)
        Result.push_back(Across ? TSpan{R.x(), R.width()} : TSpan{R.y(), R.height()});
    return Result;
}

// The new starts of spans lined up or spread along one axis.
std::vector<long long> Starts(const std::vector<TSpan>& S, TArrange How)
{
    // S must not be empty; Arranged only calls this with at least two spans.
    long long Low = S.front().Start;
    long long High = S.front().End();
    for (const TSpan& Span : S) {
        Low = std::min(Low, Span.Start);
        High = std::max(High, Span.End());
    }
    std::vector<long long> Result(S.size());
    const bool Spread = How == TArrange::SpreadAcross || How == TArrange::SpreadDown;
    for (std::size_t I = 0; I < S.size() && !Spread; ++I) {
        switch (How) {
        case TArrange::Left:
        case TArrange::Top: Result[I] = Low; break;
        case TArrange::Right:
        case TArrange::Bottom: Result[I] = High - S[I].Length; break;
        // Centre: half the span's leftover room, rounded down, so bounds 0..10 and length 3 give a
        // start of 0 + floor(7 / 2) = 3.
        default: Result[I] = Low + FloorDiv(High - Low - S[I].Length, 2); break;
        }
    }
    if (!Spread)
        return Result;
    // Left to right (top to bottom), ties in the order given.
    std::vector<std::size_t> Order(S.size());
    std::iota(Order.begin(), Order.end(), std::size_t(0));
    std::stable_sort(Order.begin(), Order.end(), [&](std::size_t A, std::size_t B) { return S[A].Start < S[B].Start; });
    long long Lengths = 0;
    for (const TSpan& Span : S)
        Lengths += Span.Length;
    const long long Room = High - Low - Lengths;  // below zero when they overlap
    const long long Gaps = (long long)S.size() - 1;
    long long Before = 0;  // the lengths of those already placed
    for (std::size_t K = 0; K < Order.size(); ++K) {
        // Example: spans at 0 (length 2), 5 (length 2) and 20 (length 4) give Low 0, High 24 and
        // Room 16 over 2 gaps, so the starts are 0, 2 + 8 = 10 and 4 + 16 = 20.
        Result[Order[K]] = Low + Before + FloorDiv((long long)K * Room, Gaps);
        Before += S[Order[K]].Length;
    }
    return Result;
}

}  // namespace

int ArrangeMinimum(TArrange How)
{
    return How == TArrange::SpreadAcross || How == TArrange::SpreadDown ? 3 : 2;
}

std::vector<QPoint> Arranged(const std::vector<QRect>& Rects, TArrange How)
{
    std::vector<QPoint> Result;
    Result.reserve(Rects.size());
    for (const QRect& R : Rects)
        Result.push_back(R.topLeft());
    // Too few rectangles come back unchanged; this also keeps Starts away from an empty list and
    // from dividing by zero gaps.
    if (int(Rects.size()) < ArrangeMinimum(How))
        return Result;
    // Centring across lines up x; top, bottom, centring down and spreading down work on y.
    const bool Across = How == TArrange::Left || How == TArrange::Right || How == TArrange::CentreAcross
                     || How == TArrange::SpreadAcross;
    const std::vector<long long> New = Starts(Spans(Rects, Across), How);
    for (std::size_t I = 0; I < Result.size(); ++I)
        (Across ? Result[I].rx() : Result[I].ry()) = Saturated(New[I]);
    return Result;
}
