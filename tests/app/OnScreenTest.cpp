// Tool windows and dialogs open inside the screen that holds the workbench's window.
#include "WorkbenchFixture.h"

#include "app/window/IndicatorList.h"
#include "prompts/OnScreen.h"
#include "prompts/WidgetPrompt.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>

namespace {

TEST(OnScreen, AWindowIsMovedInAndCutToTheArea)
{
    const QRect Area(0, 30, 1600, 870);
    const struct {
        QRect Wanted, Placed;
    } Cases[] = {
        {{100, 100, 400, 300}, {100, 100, 400, 300}},     // inside: where it was
        {{1560, 100, 400, 300}, {1200, 100, 400, 300}},   // off the right edge
        {{-500, 0, 400, 300}, {0, 30, 400, 300}},         // off the left and under the top panel
        {{5000, 5000, 400, 300}, {1200, 600, 400, 300}},  // a place from a screen that is gone
        {{10, 40, 2000, 1000}, {0, 30, 1600, 870}},       // bigger than the screen: cut
    };
    for (const auto& C : Cases)
        EXPECT_EQ(KeptInside(C.Wanted, Area), C.Placed) << C.Wanted.x() << "," << C.Wanted.y();
}

using OnScreenTest = WorkbenchTest;

TEST_F(OnScreenTest, TheIndicatorListOpensInsideTheWindowsScreen)
{
    OpenWindow();
    Form->show();
    const QRect Area = Form->screen()->availableGeometry();
    // The window at the screen's right edge: beside it is off the screen.
    Form->move(Area.right() - Form->width() / 2, Area.top());
    Form->actIndicators->trigger();
    TIndicatorList* List = Form->IndicatorList;
    ASSERT_TRUE(List->isVisible());
    EXPECT_TRUE(Area.contains(List->frameGeometry()))
        << List->x() << "," << List->y() << " " << List->width() << "x" << List->height() << " in " << Area.width()
        << "x" << Area.height() << " form " << Form->x() << "," << Form->width();
    // A place remembered from a screen that is gone is not used.
    List->hide();
    List->move(Area.right() + 3000, Area.bottom() + 3000);
    Form->actIndicators->trigger();
    EXPECT_TRUE(Area.contains(List->frameGeometry())) << List->x() << "," << List->y();
    List->hide();
}

TEST_F(OnScreenTest, ADialogOpensInsideTheWindowsScreen)
{
    OpenWindow();
    Form->show();
    const QRect Area = Form->screen()->availableGeometry();
    Form->move(Area.right() - 40, Area.bottom() - 40);
    TWidgetPrompt Real(Form.get());
    QRect Seen;
    QTimer::singleShot(0, [&] {
        if (QWidget* Dialog = QApplication::activeModalWidget()) {
            Seen = Dialog->frameGeometry();
            Dialog->close();
        }
    });
    Real.MessageBox(QStringLiteral("Проверка"));
    ASSERT_FALSE(Seen.isNull());
    EXPECT_TRUE(Area.contains(Seen)) << Seen.x() << "," << Seen.y() << " " << Seen.width() << "x" << Seen.height()
                                     << " in " << Area.width() << "x" << Area.height();
}

}  // namespace
