#include "app/tools/Snap.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace {

// One axis: an indicator's start, middle and end.
std::vector<long long> Lines(long long Start, long long Length)
{
    return {Start, Start + Length / 2, Start + Length};
}

struct TSpan {
    int Start;
    int Length;
};

struct TAxisResult {
    int Start;
    std::vector<int> Guides;
};

// The smallest pull of any of the dragged one's lines onto another's, within Reach; the first
// of equal pulls wins.
std::optional<long long> NearestPull(int Start, int Length, const std::vector<TSpan>& Others, double Reach)
{
    std::optional<long long> Best;
    for (const TSpan& Other : Others)
        for (const long long Target : Lines(Other.Start, Other.Length))
            for (const long long Own : Lines(Start, Length)) {
                const long long Pull = Target - Own;
                if (double(std::llabs(Pull)) <= Reach && (!Best || std::llabs(Pull) < std::llabs(*Best)))
                    Best = Pull;
            }
    return Best;
}

long long NearestGridPoint(int Start, int Step)
{
    // Halves go up, below zero too.
    return (long long)std::floor((double(Start) + Step / 2.0) / Step) * Step;
}

std::vector<int> SharedLines(int Start, int Length, const std::vector<TSpan>& Others)
{
    std::vector<int> Shared;
    const std::vector<long long> Own = Lines(Start, Length);
    for (const TSpan& Other : Others)
        for (const long long Target : Lines(Other.Start, Other.Length))
            if (std::find(Own.begin(), Own.end(), Target) != Own.end())
                Shared.push_back(int(Target));
    std::sort(Shared.begin(), Shared.end());
    Shared.erase(std::unique(Shared.begin(), Shared.end()), Shared.end());
    return Shared;
}

TAxisResult SnapAxis(int Start, int Length, const std::vector<TSpan>& Others, int Step, double Reach, int Limit)
{
    const auto Inside = [Limit](long long V) { return V >= 0 && V <= Limit; };
    if (const std::optional<long long> Pull = NearestPull(Start, Length, Others, Reach);
        Pull && Inside(Start + *Pull)) {
        const int Snapped = int(Start + *Pull);
        return {Snapped, SharedLines(Snapped, Length, Others)};
    }
    if (Step >= 1 && Inside(NearestGridPoint(Start, Step)))
        return {int(NearestGridPoint(Start, Step)), {}};
    return {Start, {}};
}

}  // namespace

TSnapResult SnapCorner(const TSnapRequest& Request)
{
    std::vector<TSpan> Columns, Rows;
    for (const QRect& Other : Request.Others) {
        Columns.push_back({Other.left(), Other.width()});
        Rows.push_back({Other.top(), Other.height()});
    }
    const TAxisResult X = SnapAxis(Request.Corner.x(), Request.Size.width(), Columns, Request.GridStep, Request.Reach,
                                   Request.Limit.width());
    const TAxisResult Y = SnapAxis(Request.Corner.y(), Request.Size.height(), Rows, Request.GridStep, Request.Reach,
                                   Request.Limit.height());
    return {QPoint(X.Start, Y.Start), X.Guides, Y.Guides};
}

bool SnapWanted(bool MenuOn, Qt::KeyboardModifiers Modifiers)
{
    // Shift as well as Alt: many desktops take Alt with a drag for moving the window. A press with
    // Shift selects and never starts a drag, so Shift during one is free for this.
    return MenuOn != ((Modifiers & (Qt::AltModifier | Qt::ShiftModifier)) != 0);
}

double SnapReach(int ScreenPixels, double Zoom)
{
    return Zoom > 0 ? ScreenPixels / Zoom : 0;
}
