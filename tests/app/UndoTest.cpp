// Undo and redo of the design through the window: random command sequences undone to the start
// and redone to the end exactly, the menu's names, typing bursts, the text box's own Ctrl+Z, and
// the mark and question about changes not saved to the design file.
#include "WorkbenchFixture.h"

#include "app/window/IndicatorList.h"
#include "design/DesignFile.h"
#include "scopes/ScopeKinds.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QTest>
#include <cmath>
#include <random>
#include <utility>

namespace {

// Reads a literal as UTF-8 for the Cyrillic menu texts.
QString Utf8(const char* Text)
{
    return QString::fromUtf8(Text);
}

// Equal designs whose reals have the same bits too: a zero keeps its sign.
::testing::AssertionResult SameBits(const TScopeDesign& A, const TScopeDesign& B)
{
    // Checks equality with the design's operator== first. Only then does the loop below walk B
    // with A's indicator count.
    if (!(A == B))
        return ::testing::AssertionFailure() << "the designs differ";
    for (std::size_t I = 0; I < A.Indicators.size(); ++I) {
        const TScopeRange& R = A.Indicators[I].Range;
        const TScopeRange& S = B.Indicators[I].Range;
        // -0.0 == 0.0 is true, so only std::signbit can tell a minimum typed as -0 from a plain
        // zero. All six bounds of each range are compared in pairs.
        for (const auto& [X, Y] :
             {std::pair(R.Min, S.Min), std::pair(R.Max, S.Max), std::pair(R.BegNeg, S.BegNeg),
              std::pair(R.EndNeg, S.EndNeg), std::pair(R.BegPos, S.BegPos), std::pair(R.EndPos, S.EndPos)})
            if (std::signbit(X) != std::signbit(Y))
                return ::testing::AssertionFailure() << "a zero of indicator " << I << " lost its sign";
    }
    return ::testing::AssertionSuccess();
}

// The design and the picture at one moment.
struct TState {
    // The design as the window reports it.
    TScopeDesign Design;
    // The rendered picture, compared pixel for pixel after undo and redo.
    QImage Picture;
};

// Adds to WorkbenchTest the helpers these tests need: opening a saved two-indicator design,
// silencing the timers, taking snapshots and issuing random commands.
class UndoTest : public WorkbenchTest {
protected:
    // The window over a design of two indicators saved to a file and opened again.
    void OpenSavedDesign()
    {
        OpenWindow();
        Quiet();
        Click(Form->bttCreate);
        Form->AddIndicatorClick();
        // A drag on the picture before saving, so the saved design differs from a freshly created
        // one.
        Form->Image1MouseDown(Qt::LeftButton, Qt::NoModifier, 120, 60);
        Form->Image1MouseMove(Qt::NoModifier, 240, 90);
        Form->Image1MouseUp(Qt::LeftButton, Qt::NoModifier, 240, 90);
        DesignFile = Folder.filePath(QStringLiteral("two.scope"));
        // The scripted prompt answers the save dialog with this path, so SaveDesignClick writes
        // the file without a real dialog.
        Prompt.DesignSaveAnswers = {DesignFile};
        Form->SaveDesignClick();
        ASSERT_TRUE(QFile::exists(DesignFile));
        // Reopening the saved file makes it the window's design file. The title mark and the close
        // question refer to that file later.
        ASSERT_TRUE(Form->OpenDesign(DesignFile));
        // Messages from the setup are dropped, so each test counts only its own.
        Prompt.Messages.clear();
    }

    // No timer changes the picture behind the test's back.
    void Quiet()
    {
        Form->Timer1->stop();
        Form->Panel().BlinkTimer().stop();
    }

    // A snapshot, compared later against what undo and redo produce.
    TState Now() const { return {Form->CurrentDesign(), Picture()}; }

    void RandomCommand(std::mt19937& Random);
    QString AnyId(std::mt19937& Random) const
    {
        const int Count = Form->Panel().Count();
        // The modulo picks an index from 0 to Count-1; the check avoids dividing by zero. With no
        // indicators left, an empty id is passed on to the list handlers.
        return Count ? Form->Panel().IdAt(int(Random() % unsigned(Count))) : QString();
    }

    // Path of the saved design; the close tests read it back to see what reached the disk.
    QString DesignFile;
};

// Picks one of 14 command kinds with Random() % 14. Values 0 to 12 have their own case, and 13
// falls to default, which either selects or renames an indicator.
void UndoTest::RandomCommand(std::mt19937& Random)
{
    const int Kinds = int(ScopeKinds().size());
    switch (Random() % 14) {
    case 0:
        // The kind index is drawn within the number of known scope kinds before adding.
        Choose(Form->CbBoxScopes, int(Random() % unsigned(Kinds)));
        Form->actAddIndicator->trigger();
        break;
    case 1: Form->actDuplicate->trigger(); break;
    case 2: Click(Form->bttFree); break;
    case 3: Click(Form->bttStyle); break;
    case 4: Click(Form->bttVisible); break;
    case 5: Click(Form->bttCompact); break;
    case 6: Click(Form->bttTransporent); break;
    // Names run from N0 to N99, so a typed name can repeat an earlier one.
    case 7: Type(Form->edName, QStringLiteral("N%1").arg(Random() % 100)); break;
    // Indices 0 to 2 cover the wall combo's three items.
    case 8: Choose(Form->CbBoxWall, int(Random() % 3)); break;
    // A range around zero keeps the trackbar's zero: no value is fed behind the steps. Bounds go
    // anywhere, a range may be narrowed under them, and a minimum of -0 keeps its sign.
    case 9: {
        const int Item = int(Random() % 6);
        const int Magnitude = int(Random() % 100);
        // Item 0 (minimum) gets -1-M, item 3 (maximum) gets 1+M, and the others get M-50. With M =
        // 5 that gives "-6", "6" and "-45".
        QString Typed = QString::number(Item == 0 ? -1 - Magnitude : Item == 3 ? 1 + Magnitude : Magnitude - 50);
        // The extra Random() call happens only for item 0, so later draws depend on earlier
        // choices. A fixed seed still replays the same sequence.
        if (Item == 0 && Random() % 4 == 0)
            Typed = QStringLiteral("-0");
        Choose(Form->CbBoxSet, Item);
        Type(Form->edSet, Typed);
        Click(Form->bttSet);
        break;
    }
    // Draws lengths 0 to 19 on the filter bar.
    case 10: SetTrackBar(Form->trbarNumLPF, int(Random() % 20)); break;
    case 11: {
        // A drag of 7 right and 3 down from a random point on the picture.
        const int X = int(Random() % 400), Y = int(Random() % 250);
        Form->Image1MouseDown(Qt::LeftButton, Qt::NoModifier, X, Y);
        Form->Image1MouseMove(Qt::NoModifier, X + 7, Y + 3);
        Form->Image1MouseUp(Qt::LeftButton, Qt::NoModifier, X + 7, Y + 3);
        break;
    }
    // Passes +1 or -1 at random, with an id that may be empty.
    case 12: Form->IndicatorList->OnRaise(AnyId(Random), Random() % 2 ? 1 : -1); break;
    default: {
        const QString Id = AnyId(Random);
        if (Random() % 2)
            Form->IndicatorList->OnSelect(Id);
        else
            Form->IndicatorList->OnRename(Id, QStringLiteral("id%1").arg(Random() % 50));
        break;
    }
    }
}

// For each seed, runs 60 random commands, then undoes every step back to the opened design and
// redoes them all. Each step is checked bit for bit against the snapshot taken when it was made.
TEST_F(UndoTest, RandomSequencesUndoToTheOpenedDesignAndRedoToTheEndBitForBit)
{
    // Four fixed seeds keep runs reproducible. Each seed gets a fresh window, closed at the end of
    // its round.
    for (const unsigned Seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(Seed);
        OpenSavedDesign();
        const TState Opened = Now();
        ASSERT_EQ(Opened.Design.Indicators.size(), 2u);
        std::vector<TState> States{Opened};
        // The steps the history holds after the opening.
        const std::size_t Base = Form->History().Size();
        std::mt19937 Random(Seed);
        for (int I = 0; I < 60; ++I) {
            RandomCommand(Random);
            // A command adds a step, merges into the last one or changes nothing.
            States.resize(Form->History().Size() - Base + 1);
            States.back() = Now();
        }
        // At least 21 states means at least 20 real steps, so a sequence that did almost nothing
        // cannot pass unnoticed.
        ASSERT_GT(States.size(), 20u);
        // Walks back from the last state: after each undo the window must equal the state one step
        // earlier.
        for (std::size_t I = States.size() - 1; I > 0; --I) {
            Form->actUndo->trigger();
            ASSERT_TRUE(SameBits(States[I - 1].Design, Form->CurrentDesign())) << "undo to step " << I - 1;
            ASSERT_EQ(States[I - 1].Picture, Picture()) << "undo to step " << I - 1;
        }
        // Forward again: each redo must reproduce the state recorded when that step was first
        // made.
        for (std::size_t I = 1; I < States.size(); ++I) {
            Form->actRedo->trigger();
            ASSERT_TRUE(SameBits(States[I].Design, Form->CurrentDesign())) << "redo to step " << I;
            ASSERT_EQ(States[I].Picture, Picture()) << "redo to step " << I;
        }
        // Once everything has been redone, nothing is left to redo.
        EXPECT_FALSE(Form->actRedo->isEnabled());
        // Errors are only the value box's refusals of numbers it cannot take; none here.
        EXPECT_TRUE(Prompt.Errors().isEmpty()) << Prompt.Errors().join(QStringLiteral("; ")).toStdString();
        // Closed before the next seed, so OpenSavedDesign starts from a new window.
        CloseWindow();
    }
}

// The value box's steps leave bounds outside the range (a maximum typed under the positive end),
// beginnings past their ends and a minimum of -0; undo, redo and a duplicate keep them all.
TEST_F(UndoTest, BoundsOutsideANarrowedRangeComeBackExactly)
{
    OpenWindow();
    Quiet();
    Click(Form->bttCreate);
    const struct {
        int Item;
        const char* Typed;
    } Steps[] = {{4, "30"}, {3, "20"}, {1, "-20"}, {0, "-0"}};
    // The state before the steps is the first entry, so undo is checked all the way back.
    std::vector<TState> States{Now()};
    for (const auto& Step : Steps) {
        Choose(Form->CbBoxSet, Step.Item);
        Type(Form->edSet, QString::fromLatin1(Step.Typed));
        Click(Form->bttSet);
        States.push_back(Now());
    }
    const TScopeRange Narrowed = Scope->ZoneBounds();
    // These asserts confirm the steps really produced the unusual bounds. Without them, the undo
    // checks below could pass on an ordinary range.
    ASSERT_GT(Narrowed.EndPos, Narrowed.Max);
    ASSERT_GT(Narrowed.BegPos, Narrowed.EndPos);
    ASSERT_LT(Narrowed.BegNeg, Narrowed.EndNeg);
    ASSERT_LT(Narrowed.EndNeg, Narrowed.Min);
    // Min == 0 alone would also accept +0; signbit demands -0.
    ASSERT_TRUE(std::signbit(Narrowed.Min) && Narrowed.Min == 0);

    // An unrelated style step is added and undone, checking that undo lands exactly on the
    // narrowed state.
    Click(Form->bttStyle);
    Form->actUndo->trigger();
    EXPECT_TRUE(SameBits(Form->CurrentDesign(), States.back().Design));
    EXPECT_EQ(Picture(), States.back().Picture);
    for (std::size_t I = States.size() - 1; I > 0; --I) {
        Form->actUndo->trigger();
        EXPECT_TRUE(SameBits(Form->CurrentDesign(), States[I - 1].Design)) << "undo to " << I - 1;
        EXPECT_EQ(Picture(), States[I - 1].Picture) << "undo to " << I - 1;
    }
    for (std::size_t I = 1; I < States.size(); ++I) {
        Form->actRedo->trigger();
        EXPECT_TRUE(SameBits(Form->CurrentDesign(), States[I].Design)) << "redo to " << I;
        EXPECT_EQ(Picture(), States[I].Picture) << "redo to " << I;
    }

    // The copy must equal the original in everything but its id and place. Those are copied over
    // before comparing, so the outside bounds and -0 must survive duplication.
    Form->actDuplicate->trigger();
    const std::vector<TIndicatorDesign> Two = Form->CurrentDesign().Indicators;
    ASSERT_EQ(Two.size(), 2u);
    TScopeDesign Original, Copy;
    // Single-indicator designs, so SameBits compares the two ranges with each other.
    Original.Indicators = {Two[0]};
    Copy.Indicators = {Two[1]};
    Copy.Indicators[0].Id = Two[0].Id;
    Copy.Indicators[0].Left = Two[0].Left;
    Copy.Indicators[0].Top = Two[0].Top;
    EXPECT_TRUE(SameBits(Copy, Original));
}

// Checks that the undo and redo items carry the step's name, and that feeding a value makes no
// step.
TEST_F(UndoTest, TheMenuNamesTheCommandAndValuesAreNoStep)
{
    OpenWindow();
    Quiet();
    // No step exists yet, so undo is disabled.
    EXPECT_FALSE(Form->actUndo->isEnabled());
    Click(Form->bttCreate);
    EXPECT_EQ(Form->actUndo->text(), Utf8("Отменить создание"));
    Form->Image1MouseDown(Qt::LeftButton, Qt::NoModifier, 50, 40);
    Form->Image1MouseMove(Qt::NoModifier, 60, 45);
    Form->Image1MouseUp(Qt::LeftButton, Qt::NoModifier, 60, 45);
    EXPECT_EQ(Form->actUndo->text(), Utf8("Отменить перемещение"));
    const std::size_t Steps = Form->History().Size();
    // The value bar is set and the timer handler run by hand to feed a value; the unchanged
    // history size shows this made no step.
    SetTrackBar(Form->trbarValue, 20);
    Form->Timer1Timer();
    EXPECT_EQ(Form->History().Size(), Steps);
    const long double Value = Scope->Value();

    Form->actUndo->trigger();
    // Undoing the move puts Left back at 170, where the created indicator starts.
    EXPECT_EQ(Scope->Left(), 170);
    EXPECT_EQ(Scope->Value(), Value);  // the value stays as it was fed
    EXPECT_EQ(Form->actUndo->text(), Utf8("Отменить создание"));
    EXPECT_EQ(Form->actRedo->text(), Utf8("Повторить перемещение"));
    Form->actUndo->trigger();
    // Undoing the creation leaves no indicator. The undo text drops back to its bare form and the
    // action is disabled.
    EXPECT_EQ(Scope, nullptr);
    EXPECT_EQ(Form->actUndo->text(), Utf8("Отменить"));
    EXPECT_FALSE(Form->actUndo->isEnabled());
    // Two redos: the creation, then the move to 60.
    Form->actRedo->trigger();
    Form->actRedo->trigger();
    ASSERT_NE(Scope, nullptr);
    EXPECT_EQ(Scope->Left(), 60);
    Choose(Form->CbBoxSet, 4);
    Type(Form->edSet, QStringLiteral("30"));
    Click(Form->bttSet);
    EXPECT_EQ(Form->actUndo->text(), Utf8("Отменить смену границы"));
    Form->actUndo->trigger();
    // After the undo, the positive end bound is no longer the typed 30.
    EXPECT_NE(Scope->EndPosBound(), 30);
    // A new command drops what could be redone.
    Form->actUndo->trigger();
    Click(Form->bttStyle);
    // The new style step cleared the step undone just before it.
    EXPECT_FALSE(Form->actRedo->isEnabled());
    EXPECT_EQ(Form->actUndo->text(), Utf8("Отменить смену стиля"));
}

// Typing into the name box merges into one step until the box finishes editing.
TEST_F(UndoTest, ATypedNameIsOneStepPerBurst)
{
    OpenWindow();
    Quiet();
    Click(Form->bttCreate);
    const std::size_t Steps = Form->History().Size();
    // The whole word counts as one step.
    Type(Form->edName, QStringLiteral("Pressure"));
    EXPECT_EQ(Form->History().Size(), Steps + 1);
    EXPECT_EQ(Form->actUndo->text(), Utf8("Отменить смену имени"));
    emit Form->edName->editingFinished();  // the box let go: the next typing is a burst of its own
    Type(Form->edName, QStringLiteral("Flow"));
    EXPECT_EQ(Form->History().Size(), Steps + 2);
    Form->actUndo->trigger();
    // Undoing the second burst restores "Pressure" in the indicator and in the box.
    EXPECT_EQ(Scope->Name(), QStringLiteral("Pressure"));
    EXPECT_EQ(Form->edName->text(), QStringLiteral("Pressure"));
    Form->actUndo->trigger();
    // Undoing the first burst returns the name the indicator was created with.
    EXPECT_EQ(Scope->Name(), Utf8("Инд. №0"));
}

TEST_F(UndoTest, ShortcutsUndoTheDesignButInATextBoxTheBox)
{
    OpenWindow();
    // Shortcuts reach the menu only in the active window, so the test waits until it is active.
    QApplication::setActiveWindow(Form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    Quiet();
    Click(Form->bttCreate);
    Form->SelectIndicator(Form->Panel().CurrentId());  // the name box shows the indicator's name
    Click(Form->bttStyle);
    // The style after a step the design's undo could revert.
    const std::uint8_t Styled = Scope->Style();

    const QString Shown = Form->edName->text();
    const QString Name = Scope->Name();
    Form->edName->setFocus();
    // Moves the cursor to the end without selecting, so the letters are appended.
    Form->edName->end(false);
    QTest::keyClicks(Form->edName, QStringLiteral("xy"));
    // The keystrokes reach the indicator's name at once.
    ASSERT_NE(Scope->Name(), Name);
    // In a focused QLineEdit, Ctrl+Z undoes the box's own edit, and the name follows the box back.
    QTest::keyClick(Form->edName, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Form->edName->text(), Shown);
    EXPECT_EQ(Scope->Name(), Name);
    EXPECT_EQ(Scope->Style(), Styled);  // the design's undo did not run
    // The menu still offers the style step, so the design's history was not touched.
    EXPECT_EQ(Form->actUndo->text(), Utf8("Отменить смену стиля"));

    // Elsewhere the keys are the menu's.
    Form->bttStyle->setFocus();
    // With a button focused, the same keys run the menu's undo and revert the style.
    QTest::keyClick(Form->bttStyle, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_NE(Scope->Style(), Styled);
    // Both common redo sequences are tried. Each redo is followed by Ctrl+Z, so the next sequence
    // starts from the undone style again.
    for (const QKeySequence& Redo :
         {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)}) {
        SCOPED_TRACE(Redo.toString().toStdString());
        QTest::keySequence(Form->bttStyle, Redo);
        EXPECT_EQ(Scope->Style(), Styled);
        QTest::keyClick(Form->bttStyle, Qt::Key_Z, Qt::ControlModifier);
    }
}

TEST_F(UndoTest, TheTitleMarksChangesToTheDesignFileAndClosingAsksAboutThem)
{
    OpenSavedDesign();
    const QString Plain = Form->windowTitle();
    // The title ends with an em dash and the design file's name.
    EXPECT_TRUE(Plain.endsWith(Utf8(" — two.scope"))) << Plain.toStdString();
    Click(Form->bttStyle);
    // Any change appends an asterisk.
    EXPECT_EQ(Form->windowTitle(), Plain + QStringLiteral("*"));
    // Undone back to the file's design: nothing to save.
    Form->actUndo->trigger();
    EXPECT_EQ(Form->windowTitle(), Plain);
    // The design matches the file again, so closing succeeds without a question.
    EXPECT_TRUE(Form->close());
    EXPECT_TRUE(Prompt.Silent());
}

// For each answer to the unsaved-changes question: checks whether the window closes, and whether
// the change reached the design file.
TEST_F(UndoTest, EachAnswerToTheQuestionDoesWhatItSays)
{
    struct TCase {
        const char* Name;
        TPrompt::TSaveChoice Choice;
        bool Closes;
        bool Saved;
    };
    const TCase Cases[] = {
        {"save", TPrompt::TSaveChoice::Save, true, true},
        {"discard", TPrompt::TSaveChoice::Discard, true, false},
        {"cancel", TPrompt::TSaveChoice::Cancel, false, false},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        OpenSavedDesign();
        Click(Form->bttCompact);
        const TScopeDesign Changed = Form->CurrentDesign();
        Prompt.SaveChoice = Case.Choice;
        // Only Cancel makes close() return false and keeps the window.
        EXPECT_EQ(Form->close(), Case.Closes);
        ASSERT_EQ(Prompt.Messages.size(), 1u);
        EXPECT_EQ(Prompt.Messages[0].Kind, QStringLiteral("save"));
        EXPECT_TRUE(Prompt.Messages[0].Text.contains(QStringLiteral("two.scope")));
        TDesignError Error;
        // The file on disk shows whether Save wrote the change; Discard and Cancel must leave the
        // opened design there.
        const std::optional<TScopeDesign> OnDisk = LoadDesign(DesignFile, Error);
        ASSERT_TRUE(OnDisk);
        EXPECT_EQ(OnDisk->Indicators == Changed.Indicators, Case.Saved);
        if (!Case.Closes) {
            EXPECT_TRUE(Form->windowTitle().endsWith(QStringLiteral("*")));
        }
        CloseWindow();
    }
}

TEST_F(UndoTest, OpeningAnotherDesignAsksAndCancelKeepsTheDesign)
{
    OpenSavedDesign();
    const QString Other = Folder.filePath(QStringLiteral("other.scope"));
    // The other file has the same content, so only the question and the undo history matter here.
    ASSERT_TRUE(QFile::copy(DesignFile, Other));
    Click(Form->bttStyle);
    const TState Changed = Now();
    Prompt.SaveChoice = TPrompt::TSaveChoice::Cancel;
    EXPECT_FALSE(Form->OpenDesign(Other));
    // The question may be recorded either as a question or as a "save" text; exactly one of the
    // two is expected.
    EXPECT_EQ(Prompt.Questions().size() + Prompt.Texts(QStringLiteral("save")).size(), 1);
    EXPECT_TRUE(Form->CurrentDesign() == Changed.Design);
    EXPECT_EQ(Picture(), Changed.Picture);

    Prompt.SaveChoice = TPrompt::TSaveChoice::Discard;
    EXPECT_TRUE(Form->OpenDesign(Other));
    // After Discard, the newly opened design counts as unmodified.
    EXPECT_FALSE(Form->Modified());
    // The opening is a step too: undone, the changed design is back.
    EXPECT_EQ(Form->actUndo->text(), Utf8("Отменить открытие проекта"));
    Form->actUndo->trigger();
    // Compares the indicator lists only.
    EXPECT_TRUE(Form->CurrentDesign().Indicators == Changed.Design.Indicators);
    EXPECT_EQ(Picture(), Changed.Picture);
}

TEST_F(UndoTest, AWorkbenchWithoutADesignFileClosesWithoutAMessage)
{
    OpenWindow();
    Quiet();
    Click(Form->bttCreate);
    Click(Form->bttStyle);
    // With no design file, nothing counts as modified, even after changes.
    EXPECT_FALSE(Form->Modified());
    // Without a file, the title has no file name and no asterisk.
    EXPECT_EQ(Form->windowTitle(),
              Utf8("  Утилита для проектирования параметров и проверки индикаторов мгновенных значений"));
    EXPECT_TRUE(Form->close());
    EXPECT_TRUE(Prompt.Silent());
}

}  // namespace
