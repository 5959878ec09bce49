// Several indicators at once through the window: selecting by click and band, moving together by
// drag and keys, the group commands as single steps, lining up and spacing out, the clipboard.
#include "WorkbenchFixture.h"

#include "app/commands/IndicatorClipboard.h"
#include "app/window/StatusBar.h"
#include "design/ScopeFromDesign.h"
#include "graphics/TImage.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QKeyEvent>
#include <QMimeData>
#include <QTest>

namespace {

// Drives the window with several indicators selected at once: Shift or Ctrl clicks and bands that
// choose them, drags and arrow keys that move them together, group delete, duplicate, reorder,
// align and spread, and copy and paste through the system clipboard. OpenThree writes
// ThreeIndicators and a random 500 by 300 base.bmp, opens them, stops Timer1 and the blink timer
// and makes ring current, so each test starts from the same state. Most checks compare Picture
// with FromScratch, which has no selection frame, and compare History's size and the undo action's
// text to show that each command is a single step.
QString Utf8(const char* Text)
{
    return QString::fromUtf8(Text);
}

// A ring, a line and a compact switch apart from each other on a 500 x 300 picture.
const char ThreeIndicators[] = R"json({
  "format": "scopebench-design",
  "version": 2,
  "picture": "base.bmp",
  "indicators": [
    {"id": "ring", "kind": "ring", "left": 10, "top": 20, "name": "Обороты", "units": "об/мин", "style": 0,
     "compact": false, "transparent": false, "visible": true, "min": -50, "max": 50, "begNeg": -35, "endNeg": -45,
     "begPos": 35, "endPos": 45, "mode": "off", "filter": 0, "source": null},
    {"id": "bar", "kind": "line", "left": 200, "top": 10, "name": "Давление", "units": "кПа", "style": 0,
     "compact": false, "transparent": false, "visible": true, "min": -100, "max": 100, "begNeg": -50,
     "endNeg": -80, "begPos": 50, "endPos": 80, "mode": "off", "filter": 0, "source": null},
    {"id": "lamp", "kind": "switch", "left": 120, "top": 180, "name": "Насос", "units": "", "style": 0,
     "compact": true, "transparent": false, "visible": true, "min": 0, "max": 1, "begNeg": 0, "endNeg": 0,
     "begPos": 0, "endPos": 0, "mode": "off", "filter": 0, "source": null}
  ]
}
)json";

// Design and picture taken at one moment; after an undo both must match, so the command left
// nothing behind in either.
struct TState {
    TScopeDesign Design;
    QImage Picture;
};

class SelectionTest : public WorkbenchTest {
protected:
    void OpenThree()
    {
        OpenWindow();
        Form->Timer1->stop();
        Base = LoadedPicture(WriteRandomPicture(Folder.filePath(QStringLiteral("base.bmp")), 500, 300, 5));
        const QString Name = Folder.filePath(QStringLiteral("three.scope"));
        QFile File(Name);
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        File.write(ThreeIndicators);
        File.close();
        ASSERT_TRUE(Form->OpenDesign(Name)) << Prompt.Texts().join(u'\n').toStdString();
        // The blink timer is stopped so that no blink tick changes the picture between two
        // comparisons.
        Form->Panel().BlinkTimer().stop();
        // ring is made current so every test starts with exactly one indicator selected.
        ASSERT_TRUE(Form->SelectIndicator(QStringLiteral("ring")));
    }

    // Tests that send keys call this first, so that setFocus can take effect and the hasFocus
    // checks that follow can hold.
    void ActivateWindow()
    {
        QApplication::setActiveWindow(Form.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    }

    TPanel& Panel() { return Form->Panel(); }
    QStringList Ids()
    {
        QStringList Result;
        for (int I = 0; I < Panel().Count(); ++I)
            Result << Panel().IdAt(I);
        return Result;
    }
    QPoint Corner(const QString& Id)
    {
        const TCustomScope* S = Panel().Find(Id);
        EXPECT_NE(S, nullptr) << Id.toStdString();
        return S ? QPoint(S->Left(), S->Top()) : QPoint();
    }
    // Unlike Corner, a missing id gives an empty rectangle without recording a failure.
    QRect Bounds(const char* Id)
    {
        const TCustomScope* S = Panel().Find(QString::fromLatin1(Id));
        return S ? QRect(S->Left(), S->Top(), S->Width(), S->Height()) : QRect();
    }
    // Captures the window's current design and picture together for later bit-for-bit comparison.
    TState Now() const { return {Form->CurrentDesign(), Picture()}; }

    // Each indicator made anew over the base in painting order: no frame of the selection in it.
    QImage FromScratch()
    {
        TImage Image(Base.width(), Base.height());
        Image.Picture().AssignImage(Base.copy());
        std::vector<std::unique_ptr<TCustomScope>> Made;
        for (int I = 0; I < Panel().Count(); ++I) {
            Made.push_back(CreateScope(*IndicatorDesignOf(Panel().At(I)), &Image));
            Made.back()->ShowValue(Panel().At(I).Value());
        }
        return Image.Picture().Image().copy();
    }

    // Press and release at one point with no move between, so the window selects rather than
    // drags.
    void Press(Qt::KeyboardModifiers Mods, QPoint At)
    {
        Form->Image1MouseDown(Qt::LeftButton, Mods, At.x(), At.y());
        Form->Image1MouseUp(Qt::LeftButton, Mods, At.x(), At.y());
    }
    // One move halfway first, so the window sees the movement in two steps; the integer halving
    // rounds toward zero.
    void Drag(Qt::KeyboardModifiers Mods, QPoint From, QPoint To)
    {
        Form->Image1MouseDown(Qt::LeftButton, Mods, From.x(), From.y());
        Form->Image1MouseMove(Mods, (From.x() + To.x()) / 2, (From.y() + To.y()) / 2);
        Form->Image1MouseMove(Mods, To.x(), To.y());
        Form->Image1MouseUp(Qt::LeftButton, Mods, To.x(), To.y());
    }
    // Inside an indicator, clear of the others.
    QPoint On(const char* Id) { return Bounds(Id).center(); }

    QImage Base;
};

// Turns Latin-1 ids into a QStringList so expected selections can be written compactly.
QStringList List(std::initializer_list<const char*> Ids)
{
    QStringList Result;
    for (const char* Id : Ids)
        Result << QString::fromLatin1(Id);
    return Result;
}

TEST_F(SelectionTest, ShiftOrCtrlClickAddsAndTakesOutAndAPlainClickSelectsOneAlone)
{
    OpenThree();
    const std::size_t Steps = Form->History().Size();
    const TScopeDesign Opened = Form->CurrentDesign();
    // The cases run in order, each from the state the one before left: Shift or Ctrl adds an
    // indicator and makes it current, taking out the current one passes current to one still
    // selected, the sole selected one cannot be taken out, and a plain click on a selected one
    // keeps the group while a plain click on another selects it alone.
    const struct {
        const char* Step;
        Qt::KeyboardModifiers Mods;
        const char* On;
        QStringList Selected;  // in painting order
        const char* Current;
    } Cases[] = {
        {"add bar", Qt::ShiftModifier, "bar", List({"ring", "bar"}), "bar"},
        {"add lamp with Ctrl", Qt::ControlModifier, "lamp", List({"ring", "bar", "lamp"}), "lamp"},
        {"take out bar", Qt::ShiftModifier, "bar", List({"ring", "lamp"}), "lamp"},
        {"take out the current one", Qt::ShiftModifier, "lamp", List({"ring"}), "ring"},
        {"the last one stays", Qt::ControlModifier, "ring", List({"ring"}), "ring"},
        {"add bar again", Qt::ShiftModifier, "bar", List({"ring", "bar"}), "bar"},
        {"plain click on a selected one", Qt::NoModifier, "ring", List({"ring", "bar"}), "ring"},
        {"plain click on another", Qt::NoModifier, "lamp", List({"lamp"}), "lamp"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Step);
        Press(C.Mods, On(C.On));
        EXPECT_EQ(Form->SelectedIds(), C.Selected);
        EXPECT_EQ(Panel().CurrentId(), QString::fromLatin1(C.Current));
        // A frame on the screen around each, the current one's first; none in the picture.
        const QList<QRect> Frames = Form->Image1->SelectionRects();
        // As many frames on the screen as there are selected indicators.
        ASSERT_EQ(Frames.size(), C.Selected.size());
        EXPECT_EQ(Frames.first(), Bounds(C.Current));
        for (const QString& Id : C.Selected)
            EXPECT_TRUE(Frames.contains(Bounds(Id.toLatin1().constData()))) << Id.toStdString();
        EXPECT_EQ(Picture(), FromScratch());
    }
    // Choosing moved nothing and is no step.
    EXPECT_EQ(Form->CurrentDesign(), Opened);
    EXPECT_EQ(Form->History().Size(), Steps);
}

TEST_F(SelectionTest, ABandFromEmptyPictureSelectsWhatItTouches)
{
    OpenThree();
    const QImage Before = Picture();
    // Ctrl: those it touches alone, the topmost of them current. The band is on the screen only.
    Form->Image1MouseDown(Qt::LeftButton, Qt::ControlModifier, 395, 5);
    // The end at x 400, y 150 makes a band of x 395 to 400, which meets bar only: ring ends at x
    // 119 and lamp at x 153.
    Form->Image1MouseMove(Qt::ControlModifier, Bounds("bar").right() - 3, 150);
    EXPECT_EQ(Form->Image1->BandRect(), QRect(QPoint(395, 5), QPoint(Bounds("bar").right() - 3, 150)));
    EXPECT_EQ(Picture(), Before);
    Form->Image1MouseUp(Qt::LeftButton, Qt::ControlModifier, Bounds("bar").right() - 3, 150);
    EXPECT_TRUE(Form->Image1->BandRect().isEmpty());
    EXPECT_EQ(Form->SelectedIds(), List({"bar"}));
    EXPECT_EQ(Panel().CurrentId(), QStringLiteral("bar"));

    // Shift adds those it touches, the current one staying.
    Drag(Qt::ShiftModifier, QPoint(1, 299), QPoint(Bounds("lamp").left(), Bounds("ring").bottom()));
    EXPECT_EQ(Form->SelectedIds(), List({"ring", "bar", "lamp"}));
    EXPECT_EQ(Panel().CurrentId(), QStringLiteral("bar"));

    // A band that touches nothing keeps the selection; nothing moved all along.
    Drag(Qt::ControlModifier, QPoint(395, 295), QPoint(390, 290));
    EXPECT_EQ(Form->SelectedIds(), List({"ring", "bar", "lamp"}));
    EXPECT_EQ(Picture(), Before);
    EXPECT_EQ(Corner(QStringLiteral("ring")), QPoint(10, 20));
}

TEST_F(SelectionTest, TheGroupMovesTogetherByDragAsOneStep)
{
    OpenThree();
    // Shift adds bar to ring and makes bar current.
    Press(Qt::ShiftModifier, On("bar"));
    const TState Before = Now();
    // As with one indicator, the current one's corner goes where the button is let go.
    Form->Image1MouseDown(Qt::LeftButton, Qt::NoModifier, 150, 150);
    Form->Image1MouseMove(Qt::NoModifier, 230, 40);
    // Both frames are in the picture while it is dragged, and nothing has moved yet.
    EXPECT_NE(Picture(), Before.Picture);
    EXPECT_EQ(Corner(QStringLiteral("ring")), QPoint(10, 20));
    Form->Image1MouseUp(Qt::LeftButton, Qt::NoModifier, 230, 40);
    EXPECT_EQ(Corner(QStringLiteral("bar")), QPoint(230, 40));
    // bar moved from 200,10 to 230,40, by 30 in each direction, and ring by the same from 10,20 to
    // 40,50; lamp was not selected and stays.
    EXPECT_EQ(Corner(QStringLiteral("ring")), QPoint(40, 50));
    EXPECT_EQ(Corner(QStringLiteral("lamp")), QPoint(120, 180));
    EXPECT_EQ(Picture(), FromScratch());

    EXPECT_EQ(Form->actUndo->text(), Utf8("Отменить перемещение"));
    Form->actUndo->trigger();
    EXPECT_EQ(Form->CurrentDesign(), Before.Design);
    EXPECT_EQ(Picture(), Before.Picture);
    EXPECT_EQ(Form->SelectedIds(), List({"ring", "bar"}));
}

TEST_F(SelectionTest, ArrowKeysOnThePictureMoveTheGroupAndElsewhereStayTheControls)
{
    OpenThree();
    ActivateWindow();
    Press(Qt::ShiftModifier, On("lamp"));
    const std::size_t Steps = Form->History().Size();
    Form->Image1->setFocus();
    ASSERT_TRUE(Form->Image1->hasFocus());
    // Plain arrows move by one pixel and Shift arrows by ten, both selected ones alike: ring goes
    // 10,20 to 11,20, 11,21, 1,21 and 1,11.
    const struct {
        Qt::Key Key;
        Qt::KeyboardModifiers Mods;
        QPoint Ring, Lamp;
    } Cases[] = {
        {Qt::Key_Right, Qt::NoModifier, {11, 20}, {121, 180}},
        {Qt::Key_Down, Qt::NoModifier, {11, 21}, {121, 181}},
        {Qt::Key_Left, Qt::ShiftModifier, {1, 21}, {111, 181}},
        {Qt::Key_Up, Qt::ShiftModifier, {1, 11}, {111, 171}},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Key);
        QTest::keyClick(Form->Image1, C.Key, C.Mods);
        EXPECT_EQ(Corner(QStringLiteral("ring")), C.Ring);
        EXPECT_EQ(Corner(QStringLiteral("lamp")), C.Lamp);
        EXPECT_EQ(Corner(QStringLiteral("bar")), QPoint(200, 10));
    }
    EXPECT_EQ(Picture(), FromScratch());
    // Each separate key click is a step of its own, four in all.
    EXPECT_EQ(Form->History().Size(), Steps + 4);

    // A key held down is one step however often it repeats.
    const TState Held = Now();
    for (const bool Repeat : {false, true, true, true}) {
        // The first press is not an autorepeat and the next three are; four presses move lamp four
        // pixels, 111 to 107, and the release closes the single step.
        QKeyEvent Down(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier, QString(), Repeat);
        QApplication::sendEvent(Form->Image1, &Down);
    }
    QKeyEvent Up(QEvent::KeyRelease, Qt::Key_Left, Qt::NoModifier);
    QApplication::sendEvent(Form->Image1, &Up);
    EXPECT_EQ(Corner(QStringLiteral("lamp")), QPoint(107, 171));
    EXPECT_EQ(Form->History().Size(), Steps + 5);
    Form->actUndo->trigger();
    EXPECT_EQ(Form->CurrentDesign(), Held.Design);
    EXPECT_EQ(Picture(), Held.Picture);

    // A focused text box or track bar keeps its arrows.
    const int Filter = Form->trbarNumLPF->value();
    // With focus in the name box or the filter track bar the arrows go to that control: lamp stays
    // at 111,171, where the undo left it, and the filter's value changes.
    for (QWidget* Control : {static_cast<QWidget*>(Form->edName), static_cast<QWidget*>(Form->trbarNumLPF)}) {
        Control->setFocus();
        ASSERT_TRUE(Control->hasFocus());
        QTest::keyClick(Control, Qt::Key_Right);
        QTest::keyClick(Control, Qt::Key_Up);
        EXPECT_EQ(Corner(QStringLiteral("lamp")), QPoint(111, 171)) << Control->objectName().toStdString();
    }
    EXPECT_NE(Form->trbarNumLPF->value(), Filter);
}

TEST_F(SelectionTest, GroupCommandsAreOneStepEachUndoneAndRedoneBitForBit)
{
    OpenThree();
    const struct {
        const char* Undo;
        // A pointer to a member of TForm1, so one table drives four different actions on the same
        // Form.
        QAction* TForm1::*Action;
        QStringList Select;  // the last one current
        QStringList Ids;     // the panel's afterwards, in painting order
        QStringList Selected;
    } Cases[] = {
        {"Отменить удаление", &TForm1::actDelete, List({"lamp", "ring"}), List({"bar"}), QStringList()},
        {"Отменить дублирование", &TForm1::actDuplicate, List({"bar", "ring"}),
         List({"ring", "bar", "lamp", "scope1", "scope2"}), List({"scope1", "scope2"})},
        {"Отменить смену порядка", &TForm1::actRaise, List({"ring", "bar"}), List({"lamp", "ring", "bar"}),
         List({"ring", "bar"})},
        {"Отменить смену порядка", &TForm1::actLower, List({"lamp", "bar"}), List({"bar", "lamp", "ring"}),
         List({"bar", "lamp"})},
    };
    // The cases show delete of lamp and ring leaving bar with nothing selected, duplicates
    // appended as scope1 and scope2 and selected, and raise and lower moving the selected ones to
    // the top or bottom while keeping their order.
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Undo);
        ASSERT_TRUE(Form->SelectGroup(C.Select));
        const TState Before = Now();
        const QStringList Selected = Form->SelectedIds();
        (Form.get()->*C.Action)->trigger();
        EXPECT_EQ(Ids(), C.Ids);
        EXPECT_EQ(Form->SelectedIds(), C.Selected);
        EXPECT_EQ(Picture(), FromScratch());
        EXPECT_EQ(Form->actUndo->text(), Utf8(C.Undo));
        const TState After = Now();
        // One undo takes the whole command back.
        Form->actUndo->trigger();
        EXPECT_EQ(Form->CurrentDesign(), Before.Design);
        EXPECT_EQ(Picture(), Before.Picture);
        EXPECT_EQ(Form->SelectedIds(), Selected);
        Form->actRedo->trigger();
        EXPECT_EQ(Form->CurrentDesign(), After.Design);
        EXPECT_EQ(Picture(), After.Picture);
        // A last undo returns to the opened design before the next case selects its group.
        Form->actUndo->trigger();
    }
    // The duplicates sit 10 pixels down and right of their originals, the current one's copy current.
    ASSERT_TRUE(Form->SelectGroup(List({"bar", "ring"})));
    Form->actDuplicate->trigger();
    EXPECT_EQ(Panel().CurrentId(), QStringLiteral("scope1"));
    EXPECT_EQ(Corner(QStringLiteral("scope1")), QPoint(20, 30));
    EXPECT_EQ(Corner(QStringLiteral("scope2")), QPoint(210, 20));
}

TEST_F(SelectionTest, CopyAndPasteGoThroughTheClipboardWithIdsOfTheirOwn)
{
    OpenThree();
    ASSERT_TRUE(Form->SelectGroup(List({"bar", "ring"})));
    const TScopeDesign Opened = Form->CurrentDesign();
    const QImage OpenedPicture = Picture();
    const std::size_t Opening = Form->History().Size();
    // Copying puts text on the clipboard with the indicators' own format as well.
    Form->actCopy->trigger();
    // Any reader of design files takes the text: the two in painting order, as they are.
    const QMimeData* Data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(Data, nullptr);
    EXPECT_TRUE(Data->hasFormat(QString::fromLatin1(IndicatorsMimeType)));
    TDesignError Error;
    // The clipboard's plain text is parsed as a whole design, with an empty name for error
    // messages.
    const std::optional<TScopeDesign> Copied = DesignFromBytes(Data->text().toUtf8(), QString(), Error);
    ASSERT_TRUE(Copied) << Error.Message.toStdString();
    EXPECT_EQ(Copied->Indicators,
              std::vector<TIndicatorDesign>(Opened.Indicators.begin(), Opened.Indicators.begin() + 2));
    EXPECT_EQ(Form->StatusBar1->ResultPanel()->text(), Utf8("Скопировано индикаторов: 2"));
    EXPECT_EQ(Form->History().Size(), Opening);  // copying is no step

    // Each paste lands 10 pixels further, the ids made free; the pasted ones are the selection.
    for (const int Round : {2, 3}) {
        SCOPED_TRACE(Round);
        const std::size_t Steps = Form->History().Size();
        Form->actPaste->trigger();
        const QString Ring = QStringLiteral("ring-%1").arg(Round), Bar = QStringLiteral("bar-%1").arg(Round);
        EXPECT_EQ(Ids().mid(Ids().size() - 2), (QStringList{Ring, Bar}));
        EXPECT_EQ(Corner(Ring), QPoint(10, 20) + QPoint(10, 10) * (Round - 1));
        EXPECT_EQ(Corner(Bar), QPoint(200, 10) + QPoint(10, 10) * (Round - 1));
        EXPECT_EQ(Form->SelectedIds(), (QStringList{Ring, Bar}));
        EXPECT_EQ(Panel().CurrentId(), Bar);
        // The last pasted one is bar's copy; with id and place set back it must equal the original
        // bar in every other field.
        TIndicatorDesign Pasted = Form->CurrentDesign().Indicators.back();
        Pasted.Id = QStringLiteral("bar");
        Pasted.Left = 200;
        Pasted.Top = 10;
        EXPECT_EQ(Pasted, Opened.Indicators[1]);
        EXPECT_EQ(Picture(), FromScratch());
        EXPECT_EQ(Form->History().Size(), Steps + 1);
        EXPECT_EQ(Form->actUndo->text(), Utf8("Отменить вставку"));
    }
    // Two undos take both pastes back.
    Form->actUndo->trigger();
    Form->actUndo->trigger();
    EXPECT_EQ(Form->CurrentDesign(), Opened);
    EXPECT_EQ(Picture(), OpenedPicture);

    // Another window with a smaller picture and none of these ids: they keep theirs, and a group
    // that would fall off the picture is moved back onto it.
    CloseWindow();
    OpenWindow();
    Form->Timer1->stop();
    const int Width = Form->Image1->Image()->Width(), Height = Form->Image1->Image()->Height();
    ASSERT_EQ(Form->Panel().Count(), 0);
    std::vector<TIndicatorDesign> Far = Copied->Indicators;
    // ring would lie 500 beyond the right edge and reach 80 below the bottom, as it is 110 tall;
    // bar lies 200 left of ring and 170 above it.
    Far[0].Left = Width + 500;
    Far[0].Top = Height - 30;
    Far[1].Left = Width + 300;
    Far[1].Top = Height - 200;
    QGuiApplication::clipboard()->setText(QString::fromUtf8(*IndicatorsToText(Far)));
    Form->actPaste->trigger();
    EXPECT_EQ(Ids(), List({"ring", "bar"}));
    const QRect Ring = Bounds("ring");
    // ring is moved back until its right and bottom edges meet the picture's, and bar moves with
    // it by the same amount.
    EXPECT_EQ(Ring.right() + 1, Width);
    EXPECT_EQ(Ring.bottom() + 1, Height);
    // Moved together: the same distance apart as on the clipboard.
    EXPECT_EQ(Corner(QStringLiteral("bar")) - Ring.topLeft(),
              QPoint(Far[1].Left - Far[0].Left, Far[1].Top - Far[0].Top));
    EXPECT_TRUE(Prompt.Messages.empty());
}

TEST_F(SelectionTest, PastingTextThatHoldsNoIndicatorsSaysSoAndChangesNothing)
{
    OpenThree();
    const TState Before = Now();
    const std::size_t Steps = Form->History().Size();
    QByteArray BadSource = *IndicatorsToText({Before.Design.Indicators[0]});
    // Replacing the null source with one whose topic the loader refuses makes the text fail at
    // indicators[0].source.topic.
    BadSource.replace("\"source\": null", "\"source\": {\"topic\": \"a/#\", \"field\": \"\", \"staleAfter\": 0}");
    const struct {
        const char* Case;
        QByteArray Text;
        const char* Starts;
    } Cases[] = {
        {"empty", "", "В буфере обмена нет индикаторов"},
        {"prose", "Скопировано из письма", "В буфере обмена нет индикаторов"},
        {"bad topic", BadSource, "Индикаторы из буфера обмена не вставлены: ключ «indicators[0].source.topic»"},
    };
    // Each case gives one message whose start is checked, and design, picture and history size
    // stay as they were.
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Case);
        Prompt.Messages.clear();
        QGuiApplication::clipboard()->setText(QString::fromUtf8(C.Text));
        Form->actPaste->trigger();
        ASSERT_EQ(Prompt.Texts().size(), 1);
        EXPECT_TRUE(Prompt.Texts(QStringLiteral("message")).value(0).startsWith(Utf8(C.Starts)))
            << Prompt.Texts().join(u'\n').toStdString();
        EXPECT_EQ(Form->CurrentDesign(), Before.Design);
        EXPECT_EQ(Picture(), Before.Picture);
        EXPECT_EQ(Form->History().Size(), Steps);
    }
}

TEST_F(SelectionTest, InTheNameBoxTheClipboardKeysAndDeleteAreTheBoxs)
{
    OpenThree();
    ActivateWindow();
    QClipboard* Clipboard = QGuiApplication::clipboard();
    ASSERT_EQ(Form->edName->text(), Utf8("Обороты"));
    Form->edName->setFocus();
    Form->edName->selectAll();
    // With focus in the name box Ctrl+C copies the box's selected text, not indicators.
    QTest::keyClick(Form->edName, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(Clipboard->text(), Utf8("Обороты"));

    Clipboard->setText(Utf8("Ток"));
    Form->edName->selectAll();
    QTest::keyClick(Form->edName, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Form->edName->text(), Utf8("Ток"));
    // The pasted text also renames the current indicator.
    EXPECT_EQ(Scope->Name(), Utf8("Ток"));
    Form->edName->home(false);
    // Delete at the start removes one character from the box; no indicator is deleted.
    QTest::keyClick(Form->edName, Qt::Key_Delete);
    EXPECT_EQ(Form->edName->text(), Utf8("ок"));
    EXPECT_EQ(Ids(), List({"ring", "bar", "lamp"}));
    EXPECT_TRUE(Prompt.Messages.empty());

    // On the picture the same keys are the indicators'.
    Form->Image1->setFocus();
    // With the picture focused Ctrl+C puts the selected indicator's text on the clipboard, and
    // IndicatorsFromText accepts it.
    QTest::keyClick(Form->Image1, Qt::Key_C, Qt::ControlModifier);
    QString Message;
    EXPECT_TRUE(IndicatorsFromText(Clipboard->text().toUtf8(), Message)) << Message.toStdString();
    QTest::keyClick(Form->Image1, Qt::Key_V, Qt::ControlModifier);
    // ring is taken, so the pasted copy becomes ring-2; Delete then removes that copy, as it is
    // the one selected.
    EXPECT_EQ(Ids(), List({"ring", "bar", "lamp", "ring-2"}));
    QTest::keyClick(Form->Image1, Qt::Key_Delete);
    EXPECT_EQ(Ids(), List({"ring", "bar", "lamp"}));
}

TEST_F(SelectionTest, LiningUpAndSpacingOutPlaceTheIndicatorsToThePixel)
{
    OpenThree();
    // 110 x 110, 204 x 59 and 34 x 28: together x 10..404, y 10..208.
    ASSERT_EQ(Bounds("ring"), QRect(10, 20, 110, 110));
    ASSERT_EQ(Bounds("bar"), QRect(200, 10, 204, 59));
    ASSERT_EQ(Bounds("lamp"), QRect(120, 180, 34, 28));
    // The corners follow from the span x 10 to 404 and y 10 to 208, right and bottom ends
    // exclusive: right alignment puts ring at 404 - 110 = 294; bottom puts ring at 208 - 110 = 98;
    // centring uses (start + end - size) / 2 with integer division, so across ring is at (414 -
    // 110) / 2 = 152 and down bar is at (218 - 59) / 2 = 79.
    const struct {
        QAction* TForm1::*Action;
        const char* Undo;
        QPoint Ring, Bar, Lamp;
    } Cases[] = {
        {&TForm1::actAlignLeft, "Отменить выравнивание", {10, 20}, {10, 10}, {10, 180}},
        {&TForm1::actAlignRight, "Отменить выравнивание", {294, 20}, {200, 10}, {370, 180}},
        {&TForm1::actAlignTop, "Отменить выравнивание", {10, 10}, {200, 10}, {120, 10}},
        {&TForm1::actAlignBottom, "Отменить выравнивание", {10, 98}, {200, 149}, {120, 180}},
        {&TForm1::actAlignCentreAcross, "Отменить выравнивание", {152, 20}, {105, 10}, {190, 180}},
        {&TForm1::actAlignCentreDown, "Отменить выравнивание", {10, 54}, {200, 79}, {120, 95}},
        // Left to right ring, lamp, bar: 46 pixels of room, 23 in each gap.
        {&TForm1::actSpreadAcross, "Отменить распределение", {10, 20}, {200, 10}, {143, 180}},
        // Top to bottom bar, ring, lamp: one pixel of room, in the second gap.
        {&TForm1::actSpreadDown, "Отменить распределение", {10, 69}, {200, 10}, {120, 180}},
    };
    ASSERT_TRUE(Form->SelectGroup(List({"ring", "bar", "lamp"})));
    const TState Before = Now();
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Undo);
        QAction* Action = Form.get()->*C.Action;
        ASSERT_TRUE(Action->isEnabled());
        // Each action is undone before the next, so every case starts from the same three corners.
        Action->trigger();
        EXPECT_EQ(Corner(QStringLiteral("ring")), C.Ring);
        EXPECT_EQ(Corner(QStringLiteral("bar")), C.Bar);
        EXPECT_EQ(Corner(QStringLiteral("lamp")), C.Lamp);
        EXPECT_EQ(Picture(), FromScratch());
        // The current one's place shows in its controls.
        EXPECT_EQ(Form->stxtXBeg->text(), QString::number(C.Lamp.x()));
        EXPECT_EQ(Form->actUndo->text(), Utf8(C.Undo));
        Form->actUndo->trigger();
        EXPECT_EQ(Form->CurrentDesign(), Before.Design);
        EXPECT_EQ(Picture(), Before.Picture);
    }

    // Two can line up but not space out; one can do neither.
    Press(Qt::ShiftModifier, On("bar"));
    EXPECT_TRUE(Form->actAlignLeft->isEnabled());
    EXPECT_FALSE(Form->actSpreadAcross->isEnabled());
    Press(Qt::ShiftModifier, On("ring"));
    EXPECT_FALSE(Form->actAlignLeft->isEnabled());
    EXPECT_FALSE(Form->actSpreadDown->isEnabled());
}

}  // namespace
