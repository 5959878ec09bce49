// The editing commands, driven through the window's controls.
#include "WorkbenchFixture.h"

#include "scopes/LineScope03.h"
#include "scopes/RingScope03.h"
#include "scopes/SwitchScope03.h"

#include <QApplication>
#include <QTest>
#include <cmath>

namespace {

// Wraps QString::fromUtf8 so that the Cyrillic literals in these expectations are read as UTF-8
// before they are compared with the window's QStrings.
QString Utf8(const char* Text)
{
    return QString::fromUtf8(Text);
}

// The exact base colour that the set box takes when a typed number is refused; the tests compare
// against it for equality, so a shade that is only close to it would fail them.
const QColor PaleRed(255, 200, 200);

// Reads the Base role of the edit's own palette, which is the role that the refused-input colour
// changes.
QColor EditColour(QLineEdit* Edit)
{
    return Edit->palette().color(QPalette::Base);
}

// The application palette's Base colour, which is what the set box is expected to show whenever no
// refusal is pending.
QColor WindowColour()
{
    return QApplication::palette().color(QPalette::Base);
}

}  // namespace

// Every test here starts with the window open and with Loaded holding the picture before any
// indicator exists, so a later picture can be compared with it to tell whether something was drawn
// or fully removed.
class CommandTest : public WorkbenchTest {
protected:
    void SetUp() override
    {
        WorkbenchTest::SetUp();
        OpenWindow();
        // Taken only after OpenWindow, because the picture that is compared against is the one the
        // opened window shows.
        Loaded = Picture();
    }

    // Chooses the quantity first, then types, then clicks Set. Choosing an item refills edSet with
    // that quantity's current value, so typing before choosing would lose the typed text.
    void SetQuantity(int Item, const QString& Text)
    {
        Choose(Form->CbBoxSet, Item);
        Type(Form->edSet, Text);
        Click(Form->bttSet);
    }

    QImage Loaded;
};

// With no kind chosen, Create makes a ring at 170,100 with limits of ±50. Its bounds are 0.9 and
// 0.7 of those limits, on each side.
TEST_F(CommandTest, CreateWithTheRingPreselected)
{
    Click(Form->bttCreate);
    auto* Ring = dynamic_cast<TRingScope*>(Scope.get());
    ASSERT_NE(Ring, nullptr);
    EXPECT_EQ(Ring->Left(), 170);
    EXPECT_EQ(Ring->Top(), 100);
    EXPECT_TRUE(Ring->Visible());
    EXPECT_EQ(Ring->MaxValue(), 50);
    EXPECT_EQ(Ring->MinValue(), -50);
    // The bounds come from the extended products, not from rounded literals.
    EXPECT_EQ(Ring->EndPosBound(), 50 * 0.9L);
    EXPECT_EQ(Ring->BegPosBound(), 50 * 0.7L);
    EXPECT_EQ(Ring->EndNegBound(), -50 * 0.9L);
    EXPECT_EQ(Ring->BegNegBound(), -50 * 0.7L);
    EXPECT_EQ(Ring->Style(), rsArc);
    EXPECT_EQ(Ring->Name(), Utf8("Инд. №0"));
    EXPECT_EQ(Ring->ControlMode(), vcOff);
    EXPECT_EQ(Ring->GetFilterLength(), 0);

    EXPECT_EQ(Form->stxtXBeg->text(), QStringLiteral("170"));
    EXPECT_EQ(Form->stxtYBeg->text(), QStringLiteral("100"));
    // -50 is the ring's minimum, which is the quantity mapped to CbBoxSet item 0 in the table
    // further down.
    EXPECT_EQ(Form->edSet->text(), QStringLiteral("-50"));
    // These are a tenth beyond the limits: 50 × 1.1 = 55 and -50 × 1.1 = -55.
    EXPECT_EQ(Form->trbarValue->minimum(), -55);
    EXPECT_EQ(Form->trbarValue->maximum(), 55);
    EXPECT_EQ(Form->edName->text(), Utf8(" Инд.№1"));  // the window is not brought in line
    // Create puts the position into the static texts only, and leaves the fixture's XBeg and YBeg
    // at zero.
    EXPECT_EQ(XBeg, 0);
    EXPECT_EQ(YBeg, 0);
    // At least one pixel differs from the loaded picture, so the new ring was actually painted.
    EXPECT_GT(DifferentPixels(Picture(), Loaded), 0);
}

TEST_F(CommandTest, EachKindIsCreatedAndDeletedLeavingThePictureAsBefore)
{
    // A function pointer stands in for the expected type so that all three kinds can share one
    // loop; the captureless lambdas convert to it.
    struct Case {
        int Item;
        bool (*IsKind)(TCustomScope*);
    };
    const Case Cases[] = {
        {0, [](TCustomScope* S) { return dynamic_cast<TLineScope*>(S) != nullptr; }},
        {1, [](TCustomScope* S) { return dynamic_cast<TRingScope*>(S) != nullptr; }},
        {2, [](TCustomScope* S) { return dynamic_cast<TSwitchScope*>(S) != nullptr; }},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Item);
        Choose(Form->CbBoxScopes, C.Item);
        Click(Form->bttCreate);
        ASSERT_NE(Scope, nullptr);
        EXPECT_TRUE(C.IsKind(Scope.get()));
        EXPECT_EQ(Scope->Left(), 170);
        EXPECT_EQ(Scope->Top(), 100);
        EXPECT_TRUE(Scope->Visible());
        EXPECT_GT(DifferentPixels(Picture(), Loaded), 0);
        // Deleting must restore every pixel: the picture is compared with Loaded exactly, not by
        // counting the pixels that differ.
        Click(Form->bttFree);
        EXPECT_EQ(Scope, nullptr);
        EXPECT_EQ(Picture(), Loaded);
    }
}

// The typed kind must match an item's text exactly, including its leading blank and its case.
// "Ring", " ringscope", a trailing blank and the empty text all leave ItemIndex at -1, and Create
// then makes nothing.
TEST_F(CommandTest, CreateWithTypedKindThatMatchesNoItemCreatesNothing)
{
    for (const char* Typed : {"Ring", " ringscope", " RingScope ", ""}) {
        SCOPED_TRACE(Typed);
        Form->CbBoxScopes->setEditText(Utf8(Typed));
        EXPECT_EQ(ItemIndex(Form->CbBoxScopes), -1);
        Click(Form->bttCreate);
        EXPECT_EQ(Scope, nullptr);
        EXPECT_EQ(Picture(), Loaded);
    }
    Form->CbBoxScopes->setEditText(QStringLiteral(" SwitchScope"));  // typed exactly
    Click(Form->bttCreate);
    EXPECT_NE(dynamic_cast<TSwitchScope*>(Scope.get()), nullptr);
}

// A second Create leaves the same object and the same picture. It also leaves the texts that were
// edited in between ("7" and "x"), which shows that it does not rewrite the form while an
// indicator exists.
TEST_F(CommandTest, SecondCreateChangesNothing)
{
    Click(Form->bttCreate);
    TCustomScope* First = Scope.get();
    const QImage Shown = Picture();
    Choose(Form->CbBoxScopes, 0);
    Form->stxtXBeg->setText(QStringLiteral("7"));
    Form->edSet->setText(QStringLiteral("x"));
    Click(Form->bttCreate);
    EXPECT_EQ(Scope.get(), First);
    EXPECT_EQ(Picture(), Shown);
    EXPECT_EQ(Form->stxtXBeg->text(), QStringLiteral("7"));
    EXPECT_EQ(Form->edSet->text(), QStringLiteral("x"));
}

// The first Free removes the indicator but keeps its texts. Only a Free with no indicator left
// clears them, and the picture then returns to Loaded.
TEST_F(CommandTest, DeleteKeepsTheTextsAndASecondDeleteClearsThem)
{
    Click(Form->bttCreate);
    Click(Form->bttFree);
    EXPECT_EQ(Scope, nullptr);
    EXPECT_EQ(Form->stxtXBeg->text(), QStringLiteral("170"));
    EXPECT_EQ(Form->stxtYBeg->text(), QStringLiteral("100"));
    EXPECT_EQ(Form->edSet->text(), QStringLiteral("-50"));
    Click(Form->bttFree);
    EXPECT_EQ(Form->stxtXBeg->text(), QString());
    EXPECT_EQ(Form->stxtYBeg->text(), QString());
    EXPECT_EQ(Form->edSet->text(), QString());
    EXPECT_EQ(Picture(), Loaded);
}

TEST_F(CommandTest, SetQuantityAndTrackBarLimit)
{
    struct Case {
        int Item;
        const char* Text;
        // A pointer to the getter, so that each row can read back the quantity it set through one
        // call form.
        long double (TCustomScope::*Quantity)() const;
        // The value the indicator holds after the Set, which differs from the typed text where the
        // indicator corrected it.
        long double Kept;
        const char* Shown;
        int TrackMin, TrackMax;
    };
    // One indicator, commands in sequence; each row sees what the rows before it left.
    const Case Cases[] = {
        {3, "15", &TCustomScope::MaxValue, 15, "15", -55, 16},
        {3, "20", &TCustomScope::MaxValue, 20, "20", -55, 22},
        {3, "25", &TCustomScope::MaxValue, 25, "25", -55, 28},
        {3, "5", &TCustomScope::MaxValue, 5, "5", -55, 6},
        {3, "50", &TCustomScope::MaxValue, 50, "50", -55, 55},
        {0, "-15", &TCustomScope::MinValue, -15, "-15", -16, 55},
        {0, "-45", &TCustomScope::MinValue, -45, "-45", -50, 55},
        {4, "40", &TCustomScope::EndPosBound, 40, "40", -50, 55},
        {5, "30", &TCustomScope::BegPosBound, 30, "30", -50, 55},
        {1, "-40", &TCustomScope::EndNegBound, -40, "-40", -50, 55},
        {2, "-30", &TCustomScope::BegNegBound, -30, "-30", -50, 55},
        {2, "-41", &TCustomScope::BegNegBound, 0, "0", -50, 55},  // beyond its end bound: cleared
        {4, "60", &TCustomScope::EndPosBound, 0, "0", -50, 55},   // above the maximum: cleared
        {5, "1", &TCustomScope::BegPosBound, 0, "0", -50, 55},    // no end bound any more
        {3, "12.5", &TCustomScope::MaxValue, 12.5L, "12.5", -50, 14},
        {3, "  7  ", &TCustomScope::MaxValue, 7, "7", -50, 8},
        // A negative maximum is kept as 0; the track bar follows the typed number, and the
        // slider then holds its minimum below its maximum.
        {3, "-5", &TCustomScope::MaxValue, 0, "0", -50, -6},
    };
    // One Create before the loop, so every row acts on the same ring and sees the limits and
    // bounds left by the rows before it.
    Click(Form->bttCreate);
    for (const Case& C : Cases) {
        SCOPED_TRACE(std::string(C.Text) + " on item " + std::to_string(C.Item));
        SetQuantity(C.Item, Utf8(C.Text));
        // Clearing follows from the rows' order. -41 lies beyond the end bound of -40, and 60 lies
        // above the maximum of 50. Once the end bound is 0, a start bound of 1 has no end bound to
        // sit under and is cleared too.
        EXPECT_EQ((Scope.get()->*C.Quantity)(), C.Kept);
        EXPECT_EQ(Form->edSet->text(), Utf8(C.Shown));
        // The expected ends fit 1.1 times the typed number, rounded half to even. For example, 15
        // gives 16.5 and then 16, 25 gives 27.5 and then 28, and -45 gives -49.5 and then -50. A
        // changed minimum moves only the lower end, and a changed maximum moves only the upper
        // one.
        EXPECT_EQ(Form->trbarValue->minimum(), C.TrackMin);
        EXPECT_EQ(Form->trbarValue->maximum(), C.TrackMax);
        // No row is refused, so the box never turns pale red.
        EXPECT_EQ(EditColour(Form->edSet), WindowColour());
    }
    // Corrections are made silently: none of the rows, not even the cleared ones, raise a message.
    EXPECT_TRUE(Prompt.Messages.empty());
    // The end bounds cleared above took their start bounds along.
    EXPECT_EQ(Scope->BegPosBound(), 0);
}

TEST_F(CommandTest, NumbersFollowTheUsersLocale)
{
    // Switches the default locale to German, so a comma is the decimal separator for both reading
    // and showing.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Click(Form->bttCreate);
    SetQuantity(3, QStringLiteral("12,5"));
    EXPECT_EQ(Scope->MaxValue(), 12.5L);
    EXPECT_EQ(Form->edSet->text(), QStringLiteral("12,5"));
    // 12.5 × 1.1 = 13.75, which rounds to 14.
    EXPECT_EQ(Form->trbarValue->maximum(), 14);
    SetQuantity(4, QStringLiteral("11.5"));  // not this locale's separator
    ASSERT_EQ(Prompt.Messages.size(), 1u);
    // The refused Set leaves the end bound at its created value of 50 × 0.9 = 45.
    EXPECT_EQ(Scope->EndPosBound(), 50 * 0.9L);
    Choose(Form->CbBoxSet, 1);
    // Item 1 is the negative end bound, shown as -45, which is -50 × 0.9.
    EXPECT_EQ(Form->edSet->text(), QStringLiteral("-45"));
}

TEST_F(CommandTest, UnreadableNumbersAreRefusedWithMessageAndPaleRedBox)
{
    Click(Form->bttCreate);
    const QImage Shown = Picture();
    int Messages = 0;
    // Each text fails in its own way: letters, empty text, blanks only, a non-finite value, an
    // exponent too large to hold, a comma in the default locale, and hex notation.
    for (const char* Text : {"abc", "", "   ", "nan", "inf", "-inf", "1e5000", "1,5", "0x1A"}) {
        SCOPED_TRACE(Text);
        SetQuantity(3, Utf8(Text));
        // The pre-increment makes each pass expect exactly one more message than the pass before
        // it.
        ASSERT_EQ(Prompt.Messages.size(), size_t(++Messages));
        EXPECT_EQ(Prompt.Messages.back().Kind, QStringLiteral("message"));
        EXPECT_EQ(Prompt.Messages.back().Text, Utf8("Не могу преобразовать в цифру"));
        EXPECT_EQ(EditColour(Form->edSet), PaleRed);
        EXPECT_EQ(Form->edSet->text(), Utf8(Text));  // the typed text stays
        // A refusal changes nothing else: the maximum, the track bar's end and the picture all
        // stay as created.
        EXPECT_EQ(Scope->MaxValue(), 50);
        EXPECT_EQ(Form->trbarValue->maximum(), 55);
        EXPECT_EQ(Picture(), Shown);
    }
    // Another quantity chosen: its value goes into the still pale red box.
    Choose(Form->CbBoxSet, 4);
    // 45 is the created positive end bound, 50 × 0.9.
    EXPECT_EQ(Form->edSet->text(), QStringLiteral("45"));
    EXPECT_EQ(EditColour(Form->edSet), PaleRed);
    // Typing does not clear the colour; the next Set does, before it converts.
    Type(Form->edSet, QStringLiteral("44"));
    EXPECT_EQ(EditColour(Form->edSet), PaleRed);
    Click(Form->bttSet);
    EXPECT_EQ(EditColour(Form->edSet), WindowColour());
    EXPECT_EQ(Scope->EndPosBound(), 44);
    EXPECT_EQ(Prompt.Messages.size(), size_t(Messages));
}

// With no indicator, the buttons, the name box, the mode box and the filter bar all leave the
// window unchanged.
TEST_F(CommandTest, WithoutIndicatorCommandsDoNothing)
{
    Type(Form->edSet, QStringLiteral("abc"));
    const QString Name = Form->edName->text();
    for (QPushButton* Button : {Form->bttSet, Form->bttStyle, Form->bttVisible, Form->bttCompact, Form->bttTransporent})
        Click(Button);
    Type(Form->edName, QStringLiteral("x"));
    Choose(Form->CbBoxWall, 2);
    Form->trbarNumLPF->setValue(7);
    EXPECT_TRUE(Prompt.Messages.empty());  // the text was not even read
    EXPECT_EQ(EditColour(Form->edSet), WindowColour());
    EXPECT_EQ(Form->edSet->text(), QStringLiteral("abc"));
    // The filter label stays "0" even though the bar was moved to 7.
    EXPECT_EQ(Form->ftxtNumLPF->text(), QStringLiteral("0"));
    EXPECT_EQ(Picture(), Loaded);

    // Choosing a quantity empties the box.
    Choose(Form->CbBoxSet, 3);
    EXPECT_EQ(Form->edSet->text(), QString());

    // Nothing chosen without an indicator is remembered for the next one.
    Click(Form->bttCreate);
    // Create must still succeed after all of these commands were refused.
    ASSERT_NE(Scope, nullptr);
    EXPECT_EQ(Scope->ControlMode(), vcOff);
    EXPECT_EQ(Scope->GetFilterLength(), 0);
    EXPECT_EQ(Scope->Name(), Utf8("Инд. №0"));
    EXPECT_EQ(Form->ftxtNumLPF->text(), QStringLiteral("0"));
    EXPECT_EQ(Form->edSet->text(), QStringLiteral("50"));  // item 3 is still chosen
}

// Text typed into CbBoxSet that matches none of its items leaves no quantity chosen, so Set
// changes no limit.
TEST_F(CommandTest, QuantityTypedThatMatchesNoItem)
{
    Click(Form->bttCreate);
    Form->CbBoxSet->setEditText(QStringLiteral("maximum"));
    ASSERT_EQ(ItemIndex(Form->CbBoxSet), -1);
    Type(Form->edSet, QStringLiteral("30"));
    Click(Form->bttSet);
    EXPECT_EQ(Scope->MaxValue(), 50);
    EXPECT_EQ(Scope->MinValue(), -50);
    EXPECT_EQ(Form->edSet->text(), QString());  // shown again: no quantity, an empty box
    // The track bar keeps ±55, because no limit changed.
    EXPECT_EQ(Form->trbarValue->minimum(), -55);
    EXPECT_EQ(Form->trbarValue->maximum(), 55);
}

// Each button toggles between two states. The pictures are compared exactly, so toggling back must
// restore every pixel, and hiding must bring back the loaded picture.
TEST_F(CommandTest, StyleAndVisibilityToggleBack)
{
    Click(Form->bttCreate);
    const QImage Style2 = Picture();
    Click(Form->bttStyle);
    EXPECT_EQ(Scope->Style(), rsSector);
    EXPECT_NE(Picture(), Style2);
    Click(Form->bttStyle);
    EXPECT_EQ(Scope->Style(), rsArc);
    EXPECT_EQ(Picture(), Style2);

    Click(Form->bttVisible);
    EXPECT_FALSE(Scope->Visible());
    EXPECT_EQ(Picture(), Loaded);
    Click(Form->bttVisible);
    EXPECT_TRUE(Scope->Visible());
    // Showing the ring again keeps its position.
    EXPECT_EQ(Scope->Left(), 170);
    EXPECT_EQ(Picture(), Style2);
}

TEST_F(CommandTest, TransparencyAndCompactnessToggleBack)
{
    // Item 0 is the line, the kind checked here for both transparency and compactness.
    Choose(Form->CbBoxScopes, 0);  // the line has both looks
    Click(Form->bttCreate);
    const QImage First = Picture();
    const int Width = Scope->Width();

    const bool Transparent = Scope->Transparent();
    Click(Form->bttTransporent);
    EXPECT_NE(Scope->Transparent(), Transparent);
    EXPECT_NE(Picture(), First);
    Click(Form->bttTransporent);
    EXPECT_EQ(Scope->Transparent(), Transparent);
    EXPECT_EQ(Picture(), First);

    Click(Form->bttCompact);
    EXPECT_TRUE(Scope->Compact());
    // Compact mode narrows the indicator, and leaving it restores the width measured before.
    EXPECT_LT(Scope->Width(), Width);
    Click(Form->bttCompact);
    EXPECT_FALSE(Scope->Compact());
    EXPECT_EQ(Scope->Width(), Width);
    EXPECT_EQ(Picture(), First);
}

// The indicator's name is updated on each keystroke from the whole text of edName. That text
// includes " Инд.№1", which the window shows without matching the indicator, so the name becomes
// that text plus what was typed.
TEST_F(CommandTest, NameFollowsEveryKeystroke)
{
    Click(Form->bttCreate);
    EXPECT_EQ(Scope->Name(), Utf8("Инд. №0"));
    Form->edName->setFocus();
    // Moves the cursor to the end without selecting, so each typed character is appended instead
    // of replacing a selection.
    Form->edName->end(false);
    for (const QChar Key : Utf8("Бак 2")) {
        TypeChar(Form->edName, Key);
        EXPECT_EQ(Scope->Name(), Form->edName->text());
    }
    EXPECT_EQ(Scope->Name(), Utf8(" Инд.№1Бак 2"));
    QTest::keyClick(Form->edName, Qt::Key_Backspace);
    EXPECT_EQ(Scope->Name(), Utf8(" Инд.№1Бак "));  // blanks are kept
    // An empty name is accepted as it is.
    Type(Form->edName, QString());
    EXPECT_EQ(Scope->Name(), QString());
}

// Moving the filter bar with no indicator neither updates its label nor is remembered: the
// indicator created afterwards starts with a length of 0.
TEST_F(CommandTest, FilterTrackBarSetsTheLengthOnlyWithAnIndicator)
{
    Form->trbarNumLPF->setValue(3);
    EXPECT_EQ(Form->ftxtNumLPF->text(), QStringLiteral("0"));
    Click(Form->bttCreate);
    EXPECT_EQ(Scope->GetFilterLength(), 0);  // the bar's position is not applied
    // 0 is included to check that the length can be set back to no filtering.
    for (const int Length : {5, 20, 0, 1}) {
        Form->trbarNumLPF->setValue(Length);
        EXPECT_EQ(Scope->GetFilterLength(), Length);
        EXPECT_EQ(Form->ftxtNumLPF->text(), QString::number(Length));
    }
    // Through the keyboard too.
    Form->trbarNumLPF->setFocus();
    QTest::keyClick(Form->trbarNumLPF, Qt::Key_End);
    // Key_End moves the slider to its maximum, and the length that follows is 20, the same as the
    // bar's maximum.
    EXPECT_EQ(Scope->GetFilterLength(), 20);
    EXPECT_EQ(Form->ftxtNumLPF->text(), QStringLiteral("20"));
}

TEST_F(CommandTest, ControlModeFollowsTheChosenItem)
{
    Click(Form->bttCreate);
    const QImage Off = Picture();
    struct Case {
        int Item;
        TValueControl Mode;
    };
    // The items map 2 to tolerance, 1 to threshold and 0 to off. The last pass returns to off, so
    // the picture can be compared with the one taken before any mode was set.
    for (const Case& C : {Case{2, vcTolerance}, Case{1, vcThreshold}, Case{0, vcOff}}) {
        Choose(Form->CbBoxWall, C.Item);
        EXPECT_EQ(Scope->ControlMode(), C.Mode);
    }
    EXPECT_EQ(Picture(), Off);
    Choose(Form->CbBoxWall, 2);
    Form->CbBoxWall->setEditText(QStringLiteral("none of them"));
    // The signal is emitted directly with -1, as for a text that matches no item, and the mode
    // chosen before is kept.
    emit Form->CbBoxWall->activated(-1);
    EXPECT_EQ(Scope->ControlMode(), vcTolerance);
}

TEST_F(CommandTest, HugeLimitsKeepTheTrackBarUsable)
{
    Click(Form->bttCreate);
    SetQuantity(3, QStringLiteral("1e300"));
    EXPECT_EQ(Scope->MaxValue(), 1e300L);
    // The box shows the value in the scientific form "1E300", not as the typed "1e300".
    EXPECT_EQ(Form->edSet->text(), QStringLiteral("1E300"));
    // The track bar's ends are clamped to ±RangeLimit instead of 1.1 times the limit, which would
    // overflow the slider's int range.
    EXPECT_EQ(Form->trbarValue->maximum(), TTrackBar::RangeLimit);
    SetQuantity(0, QStringLiteral("-1e4000"));
    EXPECT_EQ(Scope->MinValue(), -1e4000L);
    EXPECT_EQ(Form->trbarValue->minimum(), -TTrackBar::RangeLimit);
    // Ticks thin out instead of crowding: a paint of the whole window comes back at once.
    EXPECT_GT(Form->trbarValue->tickInterval(), 1);
    // grab() paints the whole window; a null image here would mean the paint did not come back.
    EXPECT_FALSE(Form->grab().isNull());
    Form->trbarValue->setValue(TTrackBar::RangeLimit);
    // Setting the slider to its clamped end drives the value to that same number.
    EXPECT_EQ(Scope->Value(), TTrackBar::RangeLimit);
}
