// The keyboard: Enter in the value box, Enter and Space on a focused button, the picture's
// focus frame.
#include "WorkbenchFixture.h"

#include "scopes/CustomScope01.h"

#include <QApplication>
#include <QTest>

namespace {

// A key as the focused control receives it.
void PressKey(Qt::Key Key)
{
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    QTest::keyClick(static_cast<QWidget*>(nullptr), Key);
}

class KeyboardTest : public WorkbenchTest {
protected:
    void OpenActiveWindow()
    {
        OpenWindow();
        QApplication::setActiveWindow(Form.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    }

    void Focus(QWidget* Control)
    {
        Control->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(Control->hasFocus()) << Control->objectName().toStdString();
    }

    // The picture as the screen shows it.
    QImage Shown() const { return Form->Image1->grab().toImage().convertToFormat(QImage::Format_RGB888); }
};

TEST_F(KeyboardTest, EnterInTheValueBoxSetsTheValueAsTheButtonDoes)
{
    OpenActiveWindow();
    Click(Form->bttCreate);
    ASSERT_NE(Scope, nullptr);
    Choose(Form->CbBoxSet, 3);  // the maximum
    for (const Qt::Key Key : {Qt::Key_Return, Qt::Key_Enter}) {
        SCOPED_TRACE(Key);
        const int Max = Key == Qt::Key_Return ? 80 : 120;
        Type(Form->edSet, QString::number(Max));
        Focus(Form->edSet);
        PressKey(Key);
        EXPECT_EQ(Scope->MaxValue(), Max);
        EXPECT_EQ(Form->trbarValue->maximum(), Max * 11 / 10);
        EXPECT_EQ(Form->edSet->text(), QString::number(Max));
    }
    EXPECT_TRUE(Prompt.Messages.empty());

    // Text that is no number gets the button's message and changes nothing.
    Type(Form->edSet, QStringLiteral("abc"));
    PressKey(Qt::Key_Return);
    ASSERT_EQ(Prompt.Messages.size(), 1u);
    EXPECT_EQ(Prompt.Messages[0].Kind, QStringLiteral("message"));
    EXPECT_EQ(Prompt.Messages[0].Text, QString::fromUtf8("Не могу преобразовать в цифру"));
    EXPECT_EQ(Scope->MaxValue(), 120);
}

TEST_F(KeyboardTest, EnterAndSpacePressTheFocusedButton)
{
    OpenActiveWindow();
    struct Case {
        const char* Step;
        QPushButton* TForm1::*Button;
        Qt::Key Key;
        bool Exists, Visible;  // the indicator after the key
    };
    const Case Cases[] = {
        {"create with Return", &TForm1::bttCreate, Qt::Key_Return, true, true},
        {"hide with Space", &TForm1::bttVisible, Qt::Key_Space, true, false},
        {"show with Enter", &TForm1::bttVisible, Qt::Key_Enter, true, true},
        {"delete with Space", &TForm1::bttFree, Qt::Key_Space, false, false},
        {"create with Enter", &TForm1::bttCreate, Qt::Key_Enter, true, true},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Step);
        Focus(Form.get()->*C.Button);
        PressKey(C.Key);
        ASSERT_EQ(Scope != nullptr, C.Exists);
        if (Scope) {
            EXPECT_EQ(Scope->Visible(), C.Visible);
        }
        // The key leaves the focus where it was.
        EXPECT_EQ(QApplication::focusWidget(), Form.get()->*C.Button);
    }
    EXPECT_TRUE(Prompt.Messages.empty());
}

TEST_F(KeyboardTest, PictureShowsAFocusFrameOnTheScreenOnlyWhileFocused)
{
    OpenActiveWindow();
    const QImage Loaded = LoadedPicture(DefaultPicture);
    ASSERT_EQ(Shown(), Loaded);

    Focus(Form->Image1);
    const QImage Framed = Shown();
    const QRect Frame = Form->Image1->visibleRegion().boundingRect();
    ASSERT_FALSE(Frame.isEmpty());
    // Only a thin line along the shown part's edges differs from the picture.
    const int Ring = TImageView::FocusRingWidth;
    const QRect Inside = Frame.adjusted(Ring, Ring, -Ring, -Ring);
    int OnFrame = 0, Elsewhere = 0;
    for (int Y = 0; Y < Loaded.height(); ++Y)
        for (int X = 0; X < Loaded.width(); ++X)
            if (Framed.pixel(X, Y) != Loaded.pixel(X, Y))
                ++(Inside.contains(X, Y) || !Frame.contains(X, Y) ? Elsewhere : OnFrame);
    EXPECT_EQ(Elsewhere, 0);
    EXPECT_GT(OnFrame, 2 * (Frame.width() + Frame.height()));
    // On the screen only: the picture itself is untouched.
    EXPECT_EQ(Picture(), Loaded);

    // The focus moves on; the frame goes with it.
    Focus(Form->bttCreate);
    EXPECT_EQ(Shown(), Loaded);
}

}  // namespace
