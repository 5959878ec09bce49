/*
 * Creates each scope kind once on a 400×400 scratch image to learn its default design and size. It
 * then deals Count indicators from those kinds in turn, each with its own id and topic. Positions
 * come from an mt19937 with a fixed seed, so every call with the same arguments gives the same
 * layout.
 */
#include "support/DeepDesign.h"

#include "design/ScopeFromDesign.h"
#include "graphics/TImage.h"
#include "scopes/ScopeKinds.h"

#include <random>

std::vector<TDeepIndicator> DeepIndicators(int Count, int Width, int Height)
{
    TImage Scratch;
    Scratch.SetWidth(400);
    Scratch.SetHeight(400);
    Scratch.Picture().SetSize(400, 400);
    std::vector<TDeepIndicator> Kinds;
    for (const TScopeKindRow& Row : ScopeKinds()) {
        const std::unique_ptr<TCustomScope> Scope = Row.Create(&Scratch, 0, 0);
        if (std::optional<TIndicatorDesign> D = IndicatorDesignOf(*Scope))
            Kinds.push_back({std::move(*D), QSize(Scope->Width(), Scope->Height())});
    }
    std::mt19937 Gen(34);
    std::vector<TDeepIndicator> List;
    // The list stays empty when no kind yields a design.
    for (int I = 0; I < Count && !Kinds.empty(); ++I) {
        TDeepIndicator Deep = Kinds[std::size_t(I) % Kinds.size()];
        TIndicatorDesign& D = Deep.Design;
        D.Id = QStringLiteral("v%1").arg(I);
        // The corner falls in Width/3 plus [0, Width/3 − width/3). For example, width 1200 and an
        // indicator 300 wide give 400 to 699. max(1) keeps the modulus above 0.
        D.Left = Width / 3 + int(Gen() % std::uint32_t(std::max(1, Width / 3 - Deep.Size.width() / 3)));
        D.Top = Height / 3 + int(Gen() % std::uint32_t(std::max(1, Height / 3 - Deep.Size.height() / 3)));
        D.Source = TSourceDesign{QStringLiteral("deep/v%1").arg(I), QStringLiteral("/v"), 0};
        List.push_back(std::move(Deep));
    }
    return List;
}
