/*
 * Runs the render program from arguments to exit code. The options are parsed first, then the
 * design is loaded. Every --value and --quality ID is checked against the design's indicators
 * before any picture is read. Render builds a TPanel on the base TImage, applies values then
 * qualities, and optionally crops to the visible indicators. Every failure prints a message on Err
 * and returns 2; the output file is written only as the last step.
 */
#include "render/RenderProgram.h"

#include "design/DesignFile.h"
#include "graphics/TImage.h"
#include "panel/Panel.h"
#include "render/RenderOptions.h"
#include "render/RenderPicture.h"

#include <QRect>

#include <optional>

namespace {

// Returned for every failure, not only for usage errors.
constexpr int Usage = 2;

// The rectangle that holds the visible indicators, on the picture; empty when none is.
QRect VisibleArea(const TPanel& Panel)
{
    QRect Area;
    // Indicators reaching past the picture are clipped to it. On a 640×480 base, one at x 600 with
    // width 100 adds only x 600 to 639.
    const QRect Picture(0, 0, Panel.Base().Width(), Panel.Base().Height());
    for (int I = 0; I < Panel.Count(); ++I) {
        const TCustomScope& Scope = Panel.At(I);
        if (!Scope.Visible())
            continue;
        const TRect B = Scope.BoundsRect();
        // The union is the bounding rectangle. An indicator wholly off the picture intersects to a
        // null rectangle and adds nothing.
        Area |= QRect(B.Left, B.Top, B.Width(), B.Height()).intersected(Picture);
    }
    return Area;
}

bool HasIndicator(const TScopeDesign& Design, const QString& Id)
{
    for (const TIndicatorDesign& D : Design.Indicators)
        if (D.Id == Id)
            return true;
    return false;
}

// One check serves both option lists, since only each pair's first member, the ID, is read. The
// first unknown ID is reported under its option's name.
template <class TList>
bool CheckIds(const TScopeDesign& Design, const TList& List, const char* Option, const TRenderOptions& O,
              QString& Error)
{
    for (const auto& Item : List) {
        if (!HasIndicator(Design, Item.first)) {
            Error = QStringLiteral("Параметр %1: в проекте «%2» нет индикатора «%3».")
                        .arg(QLatin1String(Option), O.Design, Item.first);
            return false;
        }
    }
    return true;
}

// The design's picture with its indicators at their values, cropped when asked.
std::optional<QImage> Render(const TScopeDesign& Design, const TRenderOptions& O, QString& Error)
{
    TImage Image;
    if (!ReadBasePicture(Design.Picture, Image, Error))
        return std::nullopt;
    TPanel Panel(Image);
    // The first indicator the panel cannot make ends the render with the design's name and that
    // ID.
    for (const TIndicatorDesign& D : Design.Indicators)
        if (!Panel.Add(D)) {
            Error = QStringLiteral("Проект «%1»: индикатор «%2» не создан.").arg(O.Design, D.Id);
            return std::nullopt;
        }
    // Values are shown before qualities are set, each list in command-line order.
    for (const auto& [Id, Value] : O.Values)
        Panel.Show(Id, Value);
    for (const auto& [Id, Quality] : O.Qualities)
        Panel.SetQuality(Id, Quality);
    if (!O.Crop)
        return Image.Picture().Image().copy();
    const QRect Area = VisibleArea(Panel);
    // A crop with nothing visible is an error rather than an empty picture.
    if (Area.isEmpty()) {
        Error = QStringLiteral("Параметр --crop: в проекте «%1» не видно ни одного индикатора.").arg(O.Design);
        return std::nullopt;
    }
    return Image.Picture().Image().copy(Area);
}

}  // namespace

int RunRenderProgram(const QStringList& Arguments, QTextStream& Out, QTextStream& Err)
{
    TRenderOptions O;
    QString Error;
    if (!ParseRenderOptions(Arguments, O, Error)) {
        // Usage errors print the reason followed by the full usage text.
        Err << Error << "\n" << RenderUsage();
        return Usage;
    }
    if (O.Help) {
        Out << RenderUsage();
        return 0;
    }
    TDesignError DesignError;
    const std::optional<TScopeDesign> Design = LoadDesign(O.Design, DesignError);
    if (!Design) {
        Err << DesignError.Message << "\n";
        return Usage;
    }
    TRenderFormat Format;
    // The result is not checked: ParseRenderOptions has already refused any other extension.
    RenderFormatOf(O.Output, Format);
    std::optional<QImage> Picture;
    // When an ID check fails, Picture stays empty and the check's own Error is what gets printed
    // below.
    if (CheckIds(*Design, O.Values, "--value", O, Error) && CheckIds(*Design, O.Qualities, "--quality", O, Error))
        Picture = Render(*Design, O, Error);
    // The write is attempted only for a rendered picture; either failure leaves its reason in
    // Error.
    if (!Picture || !WriteRenderedPicture(O.Output, Format, *Picture, Error)) {
        Err << Error << "\n";
        return Usage;
    }
    return 0;
}
