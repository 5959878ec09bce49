#include "panel/PanelFromDesign.h"

#include "panel/Panel.h"

bool PanelFromDesign(const std::vector<TIndicatorDesign>& Indicators, TPanel& Panel, QString& Error,
                     const QString& DesignFile, TRangeEntry Entry)
{
    bool All = true;
    for (const TIndicatorDesign& D : Indicators) {
        if (Panel.Add(D, Entry) || !All)
            continue;
        All = false;
        Error = QStringLiteral("Проект «%1»: индикатор «%2» не создан.").arg(DesignFile, D.Id);
    }
    return All;
}
