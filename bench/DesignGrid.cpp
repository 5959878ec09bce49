/*
 * Builds the benchmark's indicator layout. KindSamples makes one scope of each kind on a 400×400
 * scratch picture to learn its design defaults and size. DesignGrid sizes a cell from the widest
 * kind and from the tallest kind plus a fifth, picks a column count that follows the picture's
 * aspect, and places the indicators three to a cell, each on its own topic.
 */
#include "bench/DesignGrid.h"

#include "bench/LiveStream.h"
#include "design/ScopeFromDesign.h"
#include "graphics/TImage.h"
#include "scopes/ScopeKinds.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Slot 0 sits at the cell's top left, slot 1 at its bottom right and slot 2 at its bottom left.
constexpr int PerCell = 3;

struct TSample {
    TIndicatorDesign Design;
    int Width = 0;
    int Height = 0;
};

// Each kind's defaults and size, from one made on a picture of its own.
std::vector<TSample> KindSamples()
{
    TImage Scratch;
    Scratch.SetWidth(400);
    Scratch.SetHeight(400);
    Scratch.Picture().SetSize(400, 400);
    std::vector<TSample> Samples;
    for (const TScopeKindRow& Row : ScopeKinds()) {
        const std::unique_ptr<TCustomScope> Scope = Row.Create(&Scratch, 0, 0);
        if (std::optional<TIndicatorDesign> D = IndicatorDesignOf(*Scope))
            Samples.push_back({std::move(*D), Scope->Width(), Scope->Height()});
    }
    return Samples;
}

}  // namespace

std::vector<TIndicatorDesign> DesignGrid(int Count, int Width, int Height)
{
    const std::vector<TSample> Samples = KindSamples();
    int CellW = 1, CellH = 1;
    for (const TSample& S : Samples) {
        CellW = std::max(CellW, S.Width);
        // The extra fifth drops the bottom slots below the top one.
        CellH = std::max(CellH, S.Height + S.Height / 5);
    }
    // As square a spread as the picture allows, cells apart.
    const int Cells = (Count + PerCell - 1) / PerCell;
    const int MaxColumns = std::max(1, Width / CellW), MaxRows = std::max(1, Height / CellH);
    // For example, 100 indicators make 34 cells; on 1224×816, ceil(sqrt(34×1.5)) = 8 columns,
    // giving 5 rows.
    int Columns = std::clamp(int(std::ceil(std::sqrt(double(Cells) * Width / Height))), 1, MaxColumns);
    if ((Cells + Columns - 1) / Columns > MaxRows)
        Columns = MaxColumns;
    const int Rows = (Cells + Columns - 1) / Columns;
    const int PitchX = Width / Columns, PitchY = Height / Rows;
    std::vector<TIndicatorDesign> List;
    // With no kinds sampled, the list comes back empty.
    for (int J = 0; J < Count && !Samples.empty(); ++J) {
        // Kinds are taken in turn, so indicator J gets kind J modulo the kind count.
        const TSample& S = Samples[std::size_t(J) % Samples.size()];
        const int Cell = J / PerCell, Slot = J % PerCell;
        // Each cell is centred in its pitch, or starts at the pitch's edge when the cell is wider.
        const int X = (Cell % Columns) * PitchX + std::max(0, (PitchX - CellW) / 2);
        const int Y = (Cell / Columns) * PitchY + std::max(0, (PitchY - CellH) / 2);
        TIndicatorDesign D = S.Design;
        D.Id = QStringLiteral("v%1").arg(J);
        D.Left = X + (Slot == 1 ? CellW - S.Width : 0);
        D.Top = Y + (Slot == 0 ? 0 : CellH - S.Height);
        // The published values run from 0 to 90: a kind whose range is narrower (a switch's 0..1)
        // takes them in a range that holds them.
        D.Range.Min = std::min<long double>(D.Range.Min, 0);
        D.Range.Max = std::max<long double>(D.Range.Max, 90);
        D.Source = TSourceDesign{QString::fromLatin1(livestream::Topic(J)), QStringLiteral("/v"), 0};
        List.push_back(std::move(D));
    }
    return List;
}
