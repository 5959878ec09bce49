/*
 * Adds the design's indicators to the panel one by one. It goes on past any indicator the panel
 * refuses, and files range corrections by indicator id.
 */
#include "panel/PanelFromDesign.h"

#include "panel/Panel.h"

bool PanelFromDesign(const std::vector<TIndicatorDesign>& Indicators, TPanel& Panel, QString& Error,
                     const QString& DesignFile, TRangeEntry Entry, TDesignCorrections* Corrections)
{
    bool All = true;
    for (const TIndicatorDesign& D : Indicators) {
        std::vector<TRangeCorrection> Corrected;
        const bool Added = Panel.Add(D, Entry, &Corrected);
        // Corrections are kept only for indicators that were actually added.
        if (Added && Corrections && !Corrected.empty())
            Corrections->emplace_back(D.Id, std::move(Corrected));
        // Once All is false, later refusals skip this, so Error names only the first one.
        if (Added || !All)
            continue;
        All = false;
        Error = QStringLiteral("Проект «%1»: индикатор «%2» не создан.").arg(DesignFile, D.Id);
    }
    return All;
}
