/*
 * Lays out Count compact indicators for a bench panel. Compact builds a switch lamp and a line
 * scale once on a scratch picture to learn their sizes, and Pack places them left to right in rows
 * of one pitch. PlantGrid then searches for the densest mix of scales that fits them all, and
 * treats any short list from Pack as no fit.
 */
#include "bench/PlantGrid.h"

#include "design/ScopeFromDesign.h"
#include "graphics/TImage.h"

#include <algorithm>
#include <memory>

namespace {

struct TSmall {
    TIndicatorDesign Design;
    int Width = 0;
    int Height = 0;
};

TSmall Compact(TScopeKind Kind)
{
    TImage Scratch;
    Scratch.SetWidth(400);
    Scratch.SetHeight(400);
    Scratch.Picture().SetSize(400, 400);
    TIndicatorDesign D;
    D.Kind = Kind;
    D.Compact = true;
    D.Range.Min = 0;
    D.Range.Max = 65535;
    const std::unique_ptr<TCustomScope> Scope = CreateScope(D, &Scratch);
    return {D, Scope->Width(), Scope->Height()};
}

// The places of Count indicators, a line scale every Every (0: none), in rows Pitch high; fewer
// than Count when they do not fit.
std::vector<TIndicatorDesign> Pack(const TSmall& Lamp, const TSmall& Scale, int Every, int Count, int Width, int Height)
{
    const int Pitch = std::max(Lamp.Height, Scale.Height);
    std::vector<TIndicatorDesign> List;
    int X = 0, Y = 0;
    for (int J = 0; J < Count; ++J) {
        // With Every 3 the indicators 2, 5, 8, ... are line scales; Every 0 never matches, so all
        // are lamps.
        const TSmall& S = Every > 0 && J % Every == Every - 1 ? Scale : Lamp;
        if (X + S.Width > Width) {
            X = 0;
            Y += Pitch;
        }
        if (Y + Pitch > Height)
            break;
        TIndicatorDesign D = S.Design;
        D.Id = QStringLiteral("v%1").arg(J);
        D.Left = X;
        // Centres the shorter kind in its row: Pitch 30 and height 20 put it 5 below the row's
        // top.
        D.Top = Y + (Pitch - S.Height) / 2;
        List.push_back(std::move(D));
        X += S.Width;
    }
    return List;
}

}  // namespace

std::vector<TIndicatorDesign> PlantGrid(int Count, int Width, int Height)
{
    const TSmall Lamp = Compact(skSwitch), Scale = Compact(skLine);
    // Smallest Every first, so the first complete list has the most line scales.
    for (int Every = 2; Every <= Count; ++Every)
        if (std::vector<TIndicatorDesign> List = Pack(Lamp, Scale, Every, Count, Width, Height);
            int(List.size()) == Count)
            return List;
    std::vector<TIndicatorDesign> List = Pack(Lamp, Scale, 0, Count, Width, Height);
    return int(List.size()) == Count ? List : std::vector<TIndicatorDesign>{};
}
