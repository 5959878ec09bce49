// Snapping a dragged indicator to the grid and to the others' edges and centres: the View menu's
// switch and grid step, and where a drag puts the indicator's corner.
#include "app/window/Main.h"

#include "app/window/BusyCursor.h"
#include "app/tools/Snap.h"
#include "app/Utf8Text.h"

#include <QAction>
#include <QMenu>
#include <QSettings>

namespace {

const QString GridStepKey = QStringLiteral("view/gridStep");

// The user's settings of the workbench, wherever the system keeps them.
std::unique_ptr<QSettings> UserSettings()
{
    return std::make_unique<QSettings>(QStringLiteral("ScopeBench"), QStringLiteral("scopebench"));
}

int StoredGridStep()
{
    bool Ok = false;
    const int Step = UserSettings()->value(GridStepKey, DefaultGridStep).toInt(&Ok);
    // A step edited by hand out of its limits is no step: the default stands.
    return Ok && Step >= MinGridStep && Step <= MaxGridStep ? Step : DefaultGridStep;
}

}  // namespace

void TForm1::CreateSnapMenu(QMenu* View)
{
    View->addSeparator();
    actSnap = View->addAction(Text("Привязка"));
    actSnap->setObjectName(QStringLiteral("actSnap"));
    actSnap->setCheckable(true);
    actSnap->setChecked(false);
    actSnap->setStatusTip(Text("Перетаскиваемый индикатор прилипает к сетке и к краям и центрам других; "
                               "Shift или Alt, нажатые во время перетаскивания, — наоборот"));
    actGridStep = View->addAction(Text("Шаг сетки…"));
    actGridStep->setObjectName(QStringLiteral("actGridStep"));
    FGridStep = StoredGridStep();
    connect(actGridStep, &QAction::triggered, this, [this] { Guarded([this] { GridStepClick(); }); });
}

void TForm1::GridStepClick()
{
    int Step = FGridStep;
    if (!FIdlePrompt->NumberDialog(
            Text("Шаг сетки привязки, в пикселях картинки (от %1 до %2):").arg(MinGridStep).arg(MaxGridStep),
            MinGridStep, MaxGridStep, Step))
        return;
    if (Step < MinGridStep || Step > MaxGridStep) {
        FPrompt.MessageBox(Text("Шаг сетки %1 не подходит: нужно целое число пикселей от %2 до %3.")
                               .arg(Step)
                               .arg(MinGridStep)
                               .arg(MaxGridStep));
        return;
    }
    FGridStep = Step;
    UserSettings()->setValue(GridStepKey, Step);
}

bool TForm1::SnapChecked() const
{
    return actSnap->isChecked();
}
