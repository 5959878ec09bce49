// What the window says in its status bar when it does not do what was asked: a value the
// indicator corrected or refused (typed, or asked for by a design), and a Create that makes nothing.
#include "WorkbenchFixture.h"

#include "app/window/StatusBar.h"
#include "scopes/CustomScope01.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QTest>

namespace {

QString Utf8(const char* Text)
{
    return QString::fromUtf8(Text);
}

// The fixture has no SetUp of its own, so each test opens the window itself.
class CorrectionStatusTest : public WorkbenchTest {
protected:
    void SetQuantity(int Item, const QString& Text)
    {
        Choose(Form->CbBoxSet, Item);
        Type(Form->edSet, Text);
        Click(Form->bttSet);
    }

    // The text of the status bar's result panel, where corrections and refusals are reported.
    QString Said() const { return Form->StatusBar1->ResultPanel()->text(); }
};

TEST_F(CorrectionStatusTest, ATypedValueTheIndicatorChangedIsSaidWithItsRule)
{
    OpenWindow();
    Click(Form->bttCreate);
    // The maximum is set to 260 first, so that later messages name that maximum, and Before is
    // taken after this Set, which was kept as typed.
    SetQuantity(3, QStringLiteral("260"));
    const QString Before = Said();
    // Each row gives the quantity item, the typed text, what the box shows afterwards and a part
    // of the status text. The row for item 2 relies on the created negative end bound of -45: -60
    // lies beyond it and is replaced by 0.
    const struct {
        int Item;
        const char* Typed;
        const char* Shown;  // what the box shows after
        const char* Words;
    } Cases[] = {
        {0, "180", "0", "Минимум шкалы 180 заменён на 0: минимум не может быть больше 0"},
        {4, "300", "0",
         "Конечная положительная граница 300 заменена на 0 (не задана): она не может быть больше "
         "максимума шкалы 260."},
        {2, "-60", "0", "она должна быть больше конечной отрицательной границы -45"},
    };
    for (const auto& C : Cases) {
        SetQuantity(C.Item, Utf8(C.Typed));
        EXPECT_EQ(Form->edSet->text(), Utf8(C.Shown)) << C.Typed;
        // Only a substring is checked, via indexOf, and the full status text is printed on
        // failure.
        EXPECT_NE(Said().indexOf(Utf8(C.Words)), -1) << Said().toStdString();
    }
    // The zero rule names the common scale it rules out.
    SetQuantity(0, QStringLiteral("180"));
    // A minimum of 180 under a maximum of 260 would make a scale from 180 to 260, and the status
    // names that range.
    EXPECT_NE(Said().indexOf(Utf8("180…260 В) невозможна")), -1) << Said().toStdString();
    EXPECT_NE(Before, Said());
}

TEST_F(CorrectionStatusTest, AValueKeptAsTypedLeavesTheStatusAlone)
{
    OpenWindow();
    Click(Form->bttCreate);
    const QString Before = Said();
    SetQuantity(3, QStringLiteral("260"));
    // Enter in the box sets it too.
    Choose(Form->CbBoxSet, 0);
    Type(Form->edSet, QStringLiteral("-20"));
    // Return in the box applies the value just as the Set button does.
    QTest::keyClick(Form->edSet, Qt::Key_Return);
    EXPECT_EQ(Scope->MinValue(), -20);
    // -20 is kept as typed, so the status stays as it was.
    EXPECT_EQ(Said(), Before);
    Type(Form->edSet, QStringLiteral("20"));
    QTest::keyClick(Form->edSet, Qt::Key_Return);
    EXPECT_EQ(Scope->MinValue(), 0);
    // A minimum of 20 is above 0, so it is replaced by 0 and the replacement is reported.
    EXPECT_NE(Said().indexOf(Utf8("Минимум шкалы 20 заменён на 0")), -1) << Said().toStdString();
}

// A design with a single line indicator whose minimum of 180 must be corrected to 0. Its positive
// bounds of 230 and 250 lie under its maximum of 260 and go in as written.
const char VoltsDesign[] = R"json({
  "format": "scopebench-design", "version": 2, "picture": "",
  "indicators": [{
    "id": "volts", "kind": "line", "left": 12, "top": 9, "name": "U", "units": "V", "style": 1,
    "compact": false, "transparent": false, "visible": true,
    "min": 180, "max": 260, "begNeg": 0, "endNeg": 0, "begPos": 230, "endPos": 250,
    "mode": "threshold", "filter": 0, "source": null
  }]
})json";

TEST_F(CorrectionStatusTest, ADesignsCorrectedValuesAreSaidOnOpening)
{
    OpenWindow();
    // The design is written to a file in the fixture's Folder and then opened through the form.
    const QString File = Folder.filePath(QStringLiteral("volts.scope"));
    QFile Out(File);
    ASSERT_TRUE(Out.open(QIODevice::WriteOnly));
    Out.write(VoltsDesign);
    Out.close();
    // On failure, the assertion prints every prompt text.
    ASSERT_TRUE(Form->OpenFile(File)) << Prompt.Texts().join(QStringLiteral("; ")).toStdString();
    ASSERT_TRUE(Scope);
    EXPECT_EQ(Scope->MinValue(), 0);
    EXPECT_EQ(Scope->EndPosBound(), 250);
    // The status names the file, then the indicator's id, then the correction.
    EXPECT_NE(Said().indexOf(Utf8(" Проект открыт: volts.scope. volts: Минимум шкалы 180 заменён на 0")), -1)
        << Said().toStdString();
    // Only what was corrected: the bounds went in as written.
    EXPECT_EQ(Said().indexOf(Utf8("положительная граница")), -1) << Said().toStdString();
}

TEST_F(CorrectionStatusTest, PastedIndicatorsCorrectedValuesAreSaid)
{
    OpenWindow();
    // The same design text is placed on the clipboard and pasted; no prompt may appear.
    QGuiApplication::clipboard()->setText(QString::fromUtf8(VoltsDesign));
    Form->actPaste->trigger();
    EXPECT_TRUE(Prompt.Silent()) << Prompt.Texts().join(QStringLiteral("; ")).toStdString();
    EXPECT_NE(Said().indexOf(Utf8("Вставлено индикаторов: 1. volts: Минимум шкалы 180 заменён на 0")), -1)
        << Said().toStdString();
}

// A second Create makes no indicator and raises no prompt; instead, the status names the menu
// command that adds another indicator.
TEST_F(CorrectionStatusTest, CreateOverAnIndicatorSaysWhyAndWhereASecondOneComesFrom)
{
    OpenWindow();
    Click(Form->bttCreate);
    const TCustomScope* First = Scope.get();
    Click(Form->bttCreate);
    EXPECT_EQ(Scope.get(), First);
    EXPECT_NE(Said().indexOf(Utf8("«Правка → Добавить индикатор»")), -1) << Said().toStdString();
    EXPECT_TRUE(Prompt.Silent());
}

}  // namespace
