// The current indicator's units, left and top typed in the indicator list: each an undo step of
// its own, a refused text named in a message with nothing changed, the boxes following the
// current indicator.
#include "WorkbenchFixture.h"

#include "app/window/CurrentIndicatorEdit.h"
#include "app/window/IndicatorList.h"
#include "app/window/StatusBar.h"

#include <QAction>
#include <QTest>

namespace {

QString Utf8(const char* Text)
{
    return QString::fromUtf8(Text);
}

class TypedPlaceTest : public WorkbenchTest {
protected:
    void OpenWithIndicator()
    {
        OpenWindow();
        Form->Timer1->stop();
        Form->Panel().BlinkTimer().stop();
        Click(Form->bttCreate);
        ASSERT_NE(Scope, nullptr);
        Form->actIndicators->trigger();
        Edit = Form->IndicatorList->CurrentEdit;
    }
    // Typed over the box's text and handed over with Enter.
    void Enter(QLineEdit* Box, const QString& Text)
    {
        Type(Box, Text);
        QTest::keyClick(Box, Qt::Key_Return);
    }

    TCurrentIndicatorEdit* Edit = nullptr;
};

TEST_F(TypedPlaceTest, EachAcceptedTextIsOneStepAndARefusedOneChangesNothing)
{
    OpenWithIndicator();
    // The default picture is 800 × 480; the corner may go to its far edges.
    const struct {
        const char* Name;
        int Box;  // 0 units, 1 left, 2 top
        const char* Typed;
        const char* Shown;    // in the box afterwards: the indicator's value
        const char* Refusal;  // a part of the message; none: accepted
    } Cases[] = {
        {"units", 0, "кПа", "кПа", nullptr},
        {"units of eight", 0, "мм рт.ст", "мм рт.ст", nullptr},
        {"left", 1, "25", "25", nullptr},
        {"top with blanks", 2, " 40 ", "40", nullptr},
        {"left at the far edge", 1, "800", "800", nullptr},
        {"top at zero", 2, "0", "0", nullptr},
        {"left not a number", 1, "12a", "800", "Слева: «12a» — не целое число"},
        {"top with a fraction", 2, "1.5", "0", "Сверху: «1.5» — не целое число"},
        {"left empty", 1, "", "800", "Слева: «» — не целое число"},
        {"left past the picture", 1, "801", "800", "Слева: 801 — вне картинки, нужно от 0 до 800"},
        {"top below zero", 2, "-1", "0", "Сверху: -1 — вне картинки, нужно от 0 до 480"},
        {"top past the picture", 2, "100000", "0", "вне картинки"},
    };
    QLineEdit* const Boxes[] = {Edit->edUnits, Edit->edLeft, Edit->edTop};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        Prompt.Messages.clear();
        const TScopeDesign Before = Form->CurrentDesign();
        const QImage PictureBefore = Picture();
        const std::size_t Steps = Form->History().Size();
        Enter(Boxes[C.Box], QString::fromUtf8(C.Typed));
        EXPECT_EQ(Boxes[C.Box]->text(), QString::fromUtf8(C.Shown));
        if (C.Refusal) {
            ASSERT_EQ(Prompt.Messages.size(), 1u);
            EXPECT_TRUE(Prompt.Messages[0].Text.contains(QString::fromUtf8(C.Refusal)))
                << Prompt.Messages[0].Text.toStdString();
            // The status bar keeps it, with the value that stayed.
            const QString Said = Form->StatusBar1->ResultPanel()->text();
            EXPECT_TRUE(Said.contains(QString::fromUtf8(C.Refusal))) << Said.toStdString();
            EXPECT_TRUE(Said.endsWith(QStringLiteral(" Осталось: %1.").arg(QString::fromUtf8(C.Shown))))
                << Said.toStdString();
            EXPECT_TRUE(Form->CurrentDesign() == Before);
            EXPECT_EQ(Picture(), PictureBefore);
            EXPECT_EQ(Form->History().Size(), Steps);
            continue;
        }
        EXPECT_TRUE(Prompt.Silent());
        const QString Value = QString::fromUtf8(C.Shown);
        EXPECT_EQ(C.Box == 0 ? Scope->Units() : QString::number(C.Box == 1 ? Scope->Left() : Scope->Top()), Value);
        EXPECT_EQ(Form->History().Size(), Steps + 1);
        EXPECT_EQ(Form->actUndo->text(), Utf8(C.Box == 0 ? "Отменить смену единиц" : "Отменить перемещение"));
        const TScopeDesign After = Form->CurrentDesign();
        Form->actUndo->trigger();
        EXPECT_TRUE(Form->CurrentDesign() == Before);
        EXPECT_EQ(Picture(), PictureBefore);
        Form->actRedo->trigger();
        EXPECT_TRUE(Form->CurrentDesign() == After);
        EXPECT_EQ(Boxes[C.Box]->text(), Value);
    }
    // Left without a change, a box is no step.
    const std::size_t Steps = Form->History().Size();
    emit Edit->edLeft->editingFinished();
    EXPECT_EQ(Form->History().Size(), Steps);
}

TEST_F(TypedPlaceTest, TheBoxesFollowTheCurrentIndicator)
{
    OpenWithIndicator();
    const QString First = Form->Panel().CurrentId();
    Enter(Edit->edUnits, QStringLiteral("В"));
    Form->AddIndicatorClick();
    ASSERT_EQ(Form->Panel().Count(), 2);
    EXPECT_EQ(Edit->edUnits->text(), Scope->Units());
    EXPECT_EQ(Edit->edLeft->text(), QString::number(Scope->Left()));
    Enter(Edit->edLeft, QStringLiteral("300"));
    EXPECT_EQ(Scope->Left(), 300);
    EXPECT_EQ(Form->Panel().At(0).Left(), 170);  // the other stays

    Form->SelectIndicator(First);
    EXPECT_EQ(Edit->edUnits->text(), Utf8("В"));
    EXPECT_EQ(Edit->edLeft->text(), QStringLiteral("170"));
    // A drag shows where the indicator landed.
    Form->Image1MouseDown(Qt::LeftButton, Qt::NoModifier, 50, 30);
    Form->Image1MouseMove(Qt::NoModifier, 60, 35);
    Form->Image1MouseUp(Qt::LeftButton, Qt::NoModifier, 60, 35);
    EXPECT_EQ(Edit->edLeft->text(), QStringLiteral("60"));
    EXPECT_EQ(Edit->edTop->text(), QStringLiteral("35"));

    Click(Form->bttFree);
    ASSERT_EQ(Scope, nullptr);  // the other is left, none current
    for (QLineEdit* Box : {Edit->edUnits, Edit->edLeft, Edit->edTop}) {
        EXPECT_FALSE(Box->isEnabled());
        EXPECT_TRUE(Box->text().isEmpty());
    }
}

}  // namespace
