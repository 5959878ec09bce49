// The trend beside the panel: opened by a click on an indicator (Ctrl adds it to those shown) or
// by Enter on an alarm's row.
#include "operator/window/PanelWindow.h"

#include "alarmlist/AlarmPane.h"
#include "operator/OperatorRun.h"
#include "panel/Panel.h"
#include "trend/TrendPane.h"

#include <QSplitter>
#include <QTableView>

void TPanelWindow::CreateTrend()
{
    // Beside whatever the window shows in the middle, hidden until a trend is opened.
    auto* Beside = new QSplitter(Qt::Horizontal, this);
    Beside->addWidget(takeCentralWidget());
    FTrend = new TTrendPane(Beside);
    Beside->addWidget(FTrend);
    Beside->setStretchFactor(0, 3);
    Beside->setStretchFactor(1, 2);
    FTrend->hide();
    setCentralWidget(Beside);
    // Enter on a row (and a double click) activates it.
    connect(&FAlarmPane->ListedView(), &QAbstractItemView::activated, this,
            [this] { OpenTrend(FAlarmPane->SelectedId(), false); });
}

bool TPanelWindow::OpenTrend(const QString& Id, bool Add)
{
    const TPanel* Panel = FRun ? FRun->Panel() : nullptr;
    if (!Panel || Id.isEmpty())
        return false;
    const std::vector<TIndicatorDesign> Designs = Panel->Designs();
    for (int K = 0; K < Panel->Count(); ++K) {
        // An indicator with no source keeps no history: nothing to draw.
        if (Panel->IdAt(K) != Id || std::size_t(K) >= Designs.size() || !Designs[std::size_t(K)].Source)
            continue;
        const TCustomScope& S = Panel->At(K);
        const THistoryOpen Store = FRun->History().Reading();
        if (!FTrendStore || Store.Target != FTrendStore->Target || Store.Panel != FTrendStore->Panel) {
            FTrendStore = Store;
            FTrend->SetStore(Store);
        }
        FTrend->Open({Id, S.Name(), S.Units(), S.ControlMode(), S.ZoneBounds()}, Add);
        FTrend->show();
        return true;
    }
    return false;
}

void TPanelWindow::OpenTrendAt(const QPoint& At, bool Add)
{
    const TPanel* Panel = FRun ? FRun->Panel() : nullptr;
    if (!Panel)
        return;
    // The topmost indicator there that keeps history.
    for (int K = Panel->Count() - 1; K >= 0; --K) {
        const TRect R = Panel->At(K).BoundsRect();
        if (QRect(R.Left, R.Top, R.Width(), R.Height()).contains(At) && OpenTrend(Panel->IdAt(K), Add))
            return;
    }
}
