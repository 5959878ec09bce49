// The window's panel: Add and Duplicate, selecting by a click and from the list, the commands on
// the current indicator only, the tool window, designs of several indicators, the saved picture.
#include "WorkbenchFixture.h"

#include "app/window/IndicatorList.h"
#include "design/ScopeFromDesign.h"
#include "graphics/TImage.h"

#include <QFile>
#include <QPushButton>
#include <QTableWidget>
#include <algorithm>
#include <random>

namespace {

// Drives the main window through the WorkbenchTest fixture and checks its panel of several
// indicators: adding and duplicating, choosing the current one by a press or from the indicator
// list, commands that change only the current one, deleting, reordering, opening a bad design and
// saving. Most checks compare the window's picture with FromScratch, which rebuilds every
// indicator from its design over Base in painting order, so a leftover pixel, a frame or stale
// drawing shows as a mismatch. Each test calls Open or OpenFour first, since they stop Timer1 and
// set Base. The tests set Prompt's answers before a save and read its texts and errors afterwards.
QString Utf8(const char* Text)
{
    return QString::fromUtf8(Text);
}

// A file that cannot be opened gives an empty array, so a comparison against expected bytes fails
// instead of the test stopping here.
QByteArray ReadAll(const QString& Name)
{
    QFile File(Name);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

// True only when the file opened and every byte was written; a short write counts as a failure.
bool WriteAll(const QString& Name, const QByteArray& Bytes)
{
    QFile File(Name);
    return File.open(QIODevice::WriteOnly) && File.write(Bytes) == Bytes.size();
}

// Four indicators over base.bmp, overlapping: a transparent ring, a line, a hidden switch and a
// compact ring with a source on top.
const char FourIndicators[] = R"json({
  "format": "scopebench-design",
  "version": 2,
  "picture": "base.bmp",
  "indicators": [
    {
      "id": "dial",
      "kind": "ring",
      "left": 20,
      "top": 20,
      "name": "Обороты",
      "units": "об/мин",
      "style": 2,
      "compact": false,
      "transparent": true,
      "visible": true,
      "min": -50,
      "max": 50,
      "begNeg": -35,
      "endNeg": -45,
      "begPos": 35,
      "endPos": 45,
      "mode": "threshold",
      "filter": 5,
      "source": null
    },
    {
      "id": "bar",
      "kind": "line",
      "left": 60,
      "top": 40,
      "name": "Давление",
      "units": "кПа",
      "style": 0,
      "compact": false,
      "transparent": false,
      "visible": true,
      "min": -100,
      "max": 100,
      "begNeg": -50,
      "endNeg": -80,
      "begPos": 50,
      "endPos": 80,
      "mode": "tolerance",
      "filter": 0,
      "source": null
    },
    {
      "id": "lamp",
      "kind": "switch",
      "left": 40,
      "top": 30,
      "name": "Насос",
      "units": "",
      "style": 0,
      "compact": true,
      "transparent": false,
      "visible": false,
      "min": 0,
      "max": 1,
      "begNeg": 0,
      "endNeg": 0,
      "begPos": 0,
      "endPos": 0,
      "mode": "off",
      "filter": 0,
      "source": null
    },
    {
      "id": "top.1",
      "kind": "ring",
      "left": 50,
      "top": 50,
      "name": "Ток",
      "units": "А",
      "style": 3,
      "compact": true,
      "transparent": false,
      "visible": true,
      "min": 0,
      "max": 20,
      "begNeg": 0,
      "endNeg": 0,
      "begPos": 12,
      "endPos": 16,
      "mode": "threshold",
      "filter": 2,
      "source": {
        "topic": "plant/boiler/current",
        "field": "/value",
        "staleAfter": 10
      }
    }
  ]
}
)json";

// Fixture that reads the panel through Form and builds the expected picture. Base must be set by
// Open or OpenFour before FromScratch or Exact is used.
class PanelWindowTest : public WorkbenchTest {
protected:
    void Open()
    {
        OpenWindow();
        // The ticks would feed the current indicator between steps; the tests feed it themselves.
        Form->Timer1->stop();
        // copy() detaches Base from the image the window keeps drawing into, so later drawing
        // leaves it as it is: the picture with no indicator on it.
        Base = Picture().copy();
    }

    // Opens FourIndicators over a picture of random pixels.
    void OpenFour()
    {
        Open();
        // Base is replaced by the random picture as loaded, written into the folder under the name
        // that the design's picture key gives, before the design that names it is opened.
        Base = LoadedPicture(WriteRandomPicture(Folder.filePath(QStringLiteral("base.bmp")), 320, 240, 17));
        DesignFile = Folder.filePath(QStringLiteral("four.scope"));
        ASSERT_TRUE(WriteAll(DesignFile, FourIndicators));
        // On failure the prompt's texts are printed, so the reason the design was refused is
        // visible in the test output.
        ASSERT_TRUE(Form->OpenDesign(DesignFile)) << Prompt.Texts().join(u'\n').toStdString();
    }

    TPanel& Panel() { return Form->Panel(); }

    // Ids in panel index order, which is painting order: index 0 is painted first and the last one
    // on top.
    QStringList Ids()
    {
        QStringList Result;
        for (int I = 0; I < Panel().Count(); ++I)
            Result << Panel().IdAt(I);
        return Result;
    }

    // A missing id records a failure but still returns a default design, so the comparison that
    // follows fails instead of dereferencing null.
    TIndicatorDesign DesignOf(const QString& Id)
    {
        const TCustomScope* Found = Panel().Find(Id);
        EXPECT_NE(Found, nullptr) << Id.toStdString();
        return Found ? IndicatorDesignOf(*Found).value_or(TIndicatorDesign()) : TIndicatorDesign();
    }

    // The picture drawn from scratch: each indicator made anew over the base in painting order,
    // showing the value the window's shows.
    QImage FromScratch()
    {
        // A separate TImage of Base's size, so neither the window's own image nor any frame drawn
        // on the screen plays a part.
        TImage Image(Base.width(), Base.height());
        Image.Picture().AssignImage(Base.copy());
        std::vector<std::unique_ptr<TCustomScope>> Made;
        // Scopes are made and shown in panel index order so later ones cover earlier ones as in
        // the panel; Made holds every one of them until the copy is taken.
        for (int I = 0; I < Panel().Count(); ++I) {
            Made.push_back(CreateScope(*IndicatorDesignOf(Panel().At(I)), &Image));
            Made.back()->ShowValue(Panel().At(I).Value());
        }
        return Image.Picture().Image().copy();
    }

    ::testing::AssertionResult Exact()
    {
        if (Picture() == FromScratch())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the picture is not the panel drawn from scratch";
    }

    // One press, one move straight to the end point and one release, with the same button for
    // press and release.
    void Drag(int FromX, int FromY, int ToX, int ToY, Qt::MouseButton Button = Qt::LeftButton)
    {
        Form->Image1MouseDown(Button, Qt::NoModifier, FromX, FromY);
        Form->Image1MouseMove(Qt::NoModifier, ToX, ToY);
        Form->Image1MouseUp(Button, Qt::NoModifier, ToX, ToY);
    }

    QImage Base;
    QString DesignFile;
};

}  // namespace

TEST_F(PanelWindowTest, AddAndDuplicateMakeTheNewIndicatorCurrentAndShowItsValues)
{
    Open();
    // Create makes scope1 while nothing is current; the Add action then adds scope2 of the kind at
    // index 0 and makes it current.
    Click(Form->bttCreate);
    Choose(Form->CbBoxScopes, 0);  // a line
    Form->actAddIndicator->trigger();
    EXPECT_EQ(Ids(), QStringList({QStringLiteral("scope1"), QStringLiteral("scope2")}));
    ASSERT_EQ(Panel().CurrentId(), QStringLiteral("scope2"));
    EXPECT_EQ(ScopeKindOf(*Scope), skLine);
    EXPECT_EQ(Scope->Left(), 170);
    EXPECT_EQ(Scope->Top(), 100);
    EXPECT_EQ(Form->trbarValue->maximum(), 55);

    Type(Form->edName, Utf8("Давление"));
    Choose(Form->CbBoxWall, 2);
    SetTrackBar(Form->trbarNumLPF, 5);
    // A drag from 5,5 moves scope2 to 30,40; the duplicate's corner 40,50 below is that place plus
    // 10 in each direction.
    Drag(5, 5, 30, 40);
    const TIndicatorDesign Original = DesignOf(QStringLiteral("scope2"));
    EXPECT_EQ(DesignOf(QStringLiteral("scope1")).Name, Utf8("Инд. №0"));

    // The list's kind goes back to the ring; the copy is of the current one all the same.
    Choose(Form->CbBoxScopes, 1);
    Form->actDuplicate->trigger();
    EXPECT_EQ(Ids(), QStringList({QStringLiteral("scope1"), QStringLiteral("scope2"), QStringLiteral("scope3")}));
    ASSERT_EQ(Panel().CurrentId(), QStringLiteral("scope3"));
    TIndicatorDesign Copy = DesignOf(QStringLiteral("scope3"));
    EXPECT_EQ(Copy.Left, 40);
    EXPECT_EQ(Copy.Top, 50);
    // Once id and place are set back, every other field, name, mode and filter included, must
    // equal scope2's.
    Copy.Id = Original.Id;
    Copy.Left -= 10;
    Copy.Top -= 10;
    EXPECT_EQ(Copy, Original);
    EXPECT_EQ(Form->edName->text(), Utf8("Давление"));
    // The kind box follows the current indicator, back at index 0 for a line, though index 1 was
    // chosen just before the duplicate.
    EXPECT_EQ(Form->CbBoxScopes->currentIndex(), 0);
    EXPECT_EQ(Form->CbBoxWall->currentIndex(), 2);
    EXPECT_EQ(Form->ftxtNumLPF->text(), QStringLiteral("5"));
    EXPECT_EQ(Form->stxtXBeg->text(), QStringLiteral("40"));
    EXPECT_EQ(Form->stxtYBeg->text(), QStringLiteral("50"));

    // Create keeps its rule: nothing while an indicator is current.
    Click(Form->bttCreate);
    EXPECT_EQ(Panel().Count(), 3);
    EXPECT_TRUE(Exact());
    // The first free id is taken again once it is free.
    ASSERT_TRUE(Form->SelectIndicator(QStringLiteral("scope1")));
    Click(Form->bttFree);
    Form->actAddIndicator->trigger();
    EXPECT_EQ(Panel().CurrentId(), QStringLiteral("scope1"));
    EXPECT_TRUE(Prompt.Silent());
}

TEST_F(PanelWindowTest, AddWithNoKindChosenSaysSoAndAddsNothing)
{
    Open();
    // Only the box's edit text is set, to a word the window must not take as one of its kinds.
    Form->CbBoxScopes->setEditText(QStringLiteral("Scope"));
    Form->actAddIndicator->trigger();
    EXPECT_EQ(Panel().Count(), 0);
    // Exactly one message is shown, and a picture equal to Base shows nothing was drawn, not even
    // a frame.
    ASSERT_EQ(Prompt.Texts(QStringLiteral("message")).size(), 1);
    EXPECT_TRUE(Prompt.Texts().first().contains(Utf8("Выбор типа индикатора")));
    EXPECT_TRUE(Picture() == Base);
}

TEST_F(PanelWindowTest, TheCommandsActOnTheCurrentIndicatorOnly)
{
    Open();
    Click(Form->bttCreate);
    Form->actDuplicate->trigger();  // overlaps the first, on top of it
    // scope1 is made current while scope2 lies over it, so a command that reached the wrong
    // indicator or redrew in the wrong order would show in the checks.
    ASSERT_TRUE(Form->SelectIndicator(QStringLiteral("scope1")));
    // Each step is one command from the controls; some change the design, while the signal and
    // noise steps change only the value.
    const struct {
        const char* Step;
        std::function<void()> Do;
    } Steps[] = {
        {"style", [&] { Click(Form->bttStyle); }},
        {"compact", [&] { Click(Form->bttCompact); }},
        {"transparent", [&] { Click(Form->bttTransporent); }},
        {"name", [&] { Type(Form->edName, QStringLiteral("P1")); }},
        {"mode", [&] { Choose(Form->CbBoxWall, 1); }},
        {"filter", [&] { SetTrackBar(Form->trbarNumLPF, 3); }},
        {"maximum",
         [&] {
             Choose(Form->CbBoxSet, 3);
             Type(Form->edSet, QStringLiteral("80"));
             Click(Form->bttSet);
         }},
        {"signal", [&] { SetTrackBar(Form->trbarValue, 30); }},
        {"noise",
         [&] {
             // One tick is run by hand with CheckBox1 checked, since Open stopped Timer1.
             Form->CheckBox1->setChecked(true);
             Form->Timer1Timer();
         }},
        {"hide", [&] { Click(Form->bttVisible); }},
        {"show", [&] { Click(Form->bttVisible); }},
    };
    // Both indicators' design and value are recorded before each step; afterwards scope2 must be
    // unchanged in both, while scope1 must differ in at least one.
    for (const auto& S : Steps) {
        SCOPED_TRACE(S.Step);
        const TIndicatorDesign Other = DesignOf(QStringLiteral("scope2"));
        const long double OtherValue = Panel().At(1).Value();
        const TIndicatorDesign Before = DesignOf(QStringLiteral("scope1"));
        const long double Value = Panel().At(0).Value();
        S.Do();
        EXPECT_EQ(DesignOf(QStringLiteral("scope2")), Other);
        EXPECT_EQ(Panel().At(1).Value(), OtherValue);
        // Either difference is enough: the value steps leave the design as it was, and the design
        // steps may leave the value.
        EXPECT_TRUE(DesignOf(QStringLiteral("scope1")) != Before || Panel().At(0).Value() != Value);
        EXPECT_EQ(Panel().CurrentId(), QStringLiteral("scope1"));
        EXPECT_TRUE(Exact());
    }
    EXPECT_TRUE(Prompt.Silent());
}

TEST_F(PanelWindowTest, APressOnAnotherIndicatorSelectsItAndAPressElsewhereDragsTheCurrent)
{
    Open();
    Click(Form->bttCreate);
    Form->actDuplicate->trigger();
    // The press at 0,0 is beside both indicators, so it drags the current copy until its corner is
    // at 10,10.
    Drag(0, 0, 10, 10);  // the copy, current, away from the first
    ASSERT_EQ(Panel().CurrentId(), QStringLiteral("scope2"));
    const TIndicatorDesign First = DesignOf(QStringLiteral("scope1"));
    const TIndicatorDesign Second = DesignOf(QStringLiteral("scope2"));
    // B is scope1's bounds while it is not current; a press at B.Left + 5, B.Top + 5 falls inside
    // it.
    const TRect B = Panel().At(0).BoundsRect();
    EXPECT_EQ(Form->Image1->SelectionRect(), QRect(10, 10, Panel().At(1).Width(), Panel().At(1).Height()));

    // Any button selects; nothing moves, whatever the pointer does before the release.
    Form->Image1MouseDown(Qt::RightButton, Qt::NoModifier, B.Left + 5, B.Top + 5);
    Form->Image1MouseMove(Qt::NoModifier, 3, 3);
    Form->Image1MouseUp(Qt::RightButton, Qt::NoModifier, 3, 3);
    EXPECT_EQ(Panel().CurrentId(), QStringLiteral("scope1"));
    EXPECT_EQ(DesignOf(QStringLiteral("scope1")), First);
    EXPECT_EQ(DesignOf(QStringLiteral("scope2")), Second);
    EXPECT_EQ(Form->stxtXBeg->text(), QString::number(B.Left));
    EXPECT_EQ(Form->Image1->SelectionRect(), QRect(B.Left, B.Top, B.Width(), B.Height()));
    EXPECT_TRUE(Exact());

    // A press on the current one, or beside every indicator, drags the current one.
    Drag(B.Left + 5, B.Top + 5, 200, 90, Qt::MiddleButton);
    // Scope follows the current indicator, which is scope1 after the right-button press, so it is
    // scope1 that is now at 200.
    EXPECT_EQ(Scope->Left(), 200);
    EXPECT_EQ(DesignOf(QStringLiteral("scope2")), Second);
    EXPECT_TRUE(Exact());
    // The picture's bottom-right pixel lies beside every indicator, so this press drags the
    // current one as well.
    Drag(Base.width() - 1, Base.height() - 1, 150, 80);
    EXPECT_EQ(Scope->Left(), 150);
    EXPECT_TRUE(Exact());
    EXPECT_TRUE(Prompt.Silent());
}

TEST_F(PanelWindowTest, WithOneIndicatorThereIsNoSelectionFrameAndNeverOneInThePicture)
{
    Open();
    Click(Form->bttCreate);
    // A lone indicator gets no frame; one appears only once a second indicator exists.
    EXPECT_TRUE(Form->Image1->SelectionRect().isEmpty());
    Form->actDuplicate->trigger();
    const QRect Frame = Form->Image1->SelectionRect();
    EXPECT_FALSE(Frame.isEmpty());
    EXPECT_TRUE(Exact());
    // On the screen: the frame's corner, just outside the indicator, is black or white.
    const QImage Shown = Form->Image1->grab().toImage().convertToFormat(QImage::Format_RGB888);
    // The pixel one up and one left of the frame is read from the widget's grab, where the frame
    // is drawn, and not from Picture.
    const QColor Corner = Shown.pixelColor(Frame.left() - 1, Frame.top() - 1);
    EXPECT_TRUE(Corner == Qt::black || Corner == Qt::white);
    // A press that starts a drag takes it off while the drag's own frame is shown.
    Form->Image1MouseDown(Qt::LeftButton, Qt::NoModifier, Frame.left() + 20, Frame.top() + 20);
    EXPECT_TRUE(Form->Image1->SelectionRect().isEmpty());
    Form->Image1MouseUp(Qt::LeftButton, Qt::NoModifier, Frame.left() + 20, Frame.top() + 20);
    EXPECT_FALSE(Form->Image1->SelectionRect().isEmpty());
    // Freeing the current one leaves no current indicator, so there is nothing to frame.
    Click(Form->bttFree);
    EXPECT_TRUE(Form->Image1->SelectionRect().isEmpty());
}

TEST_F(PanelWindowTest, ADesignOfSeveralOpensWithTheTopmostCurrentAndSavesBackByteForByte)
{
    OpenFour();
    // File order is painting order; top.1 comes last, is painted on top and so is current.
    EXPECT_EQ(Ids(), QStringList({QStringLiteral("dial"), QStringLiteral("bar"), QStringLiteral("lamp"),
                                  QStringLiteral("top.1")}));
    ASSERT_EQ(Panel().CurrentId(), QStringLiteral("top.1"));
    EXPECT_EQ(Form->edName->text(), Utf8("Ток"));
    EXPECT_EQ(Form->stxtXBeg->text(), QStringLiteral("50"));
    EXPECT_EQ(Form->trbarValue->maximum(), 22);
    EXPECT_TRUE(Exact());

    // The save asks for a file name and gets this answer.
    Prompt.DesignSaveAnswers = {Folder.filePath(QStringLiteral("again.scope"))};
    Form->SaveDesignClick();
    // Byte equality with the source text means the writer keeps key order, spacing, null sources
    // and the non-ASCII names exactly as in the file.
    EXPECT_EQ(ReadAll(Folder.filePath(QStringLiteral("again.scope"))), QByteArray(FourIndicators));

    // The picture as saved is the whole composition.
    Prompt.Accept = true;
    Prompt.ChosenName = Folder.filePath(QStringLiteral("out.bmp"));
    Prompt.ChosenIndex = 2;
    Click(Form->bttSaveImg);
    // The saved file equals FromScratch, so it holds every indicator but no selection frame, and
    // it differs from Base.
    EXPECT_TRUE(LoadedPicture(*Prompt.ChosenName) == FromScratch());
    EXPECT_FALSE(LoadedPicture(*Prompt.ChosenName) == Base);
    EXPECT_TRUE(Prompt.Errors().isEmpty()) << Prompt.Texts().join(u'\n').toStdString();
}

TEST_F(PanelWindowTest, DeletingInAnyOrderLeavesNoCurrentAndAtLastTheBaseBitForBit)
{
    // Three fixed seeds give three shuffles of the four ids that are the same on every run.
    for (const unsigned Seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(Seed);
        OpenFour();
        QStringList Order = Ids();
        std::shuffle(Order.begin(), Order.end(), std::mt19937(Seed));
        for (const QString& Id : Order) {
            // Each id is selected first because the button acts on the current one; afterwards
            // nothing is current and the id is gone from the panel.
            ASSERT_TRUE(Form->SelectIndicator(Id));
            Click(Form->bttFree);
            EXPECT_EQ(Scope, nullptr);
            EXPECT_EQ(Panel().IndexOf(Id), -1);
            EXPECT_TRUE(Exact());
        }
        // With all four gone the picture must equal Base exactly, so each indicator's drawing was
        // taken off, those lying under others included.
        EXPECT_TRUE(Picture() == Base);
        // Closing lets the next seed's OpenFour start from a new window.
        CloseWindow();
    }
}

TEST_F(PanelWindowTest, ABadDesignChangesNothingOfAPanelOfSeveral)
{
    OpenFour();
    // Hiding the current indicator makes the window differ from the file, so a reload that went
    // ahead would show in the picture.
    Click(Form->bttVisible);  // something that is not in the file
    const QImage Before = Picture().copy();
    const QStringList IdsBefore = Ids();
    QByteArray Bad(FourIndicators);
    // Giving the second indicator the first one's id makes the file invalid; the error must name
    // the file and indicators[1].
    Bad.replace("\"id\": \"bar\"", "\"id\": \"dial\"");
    const QString BadFile = Folder.filePath(QStringLiteral("bad.scope"));
    ASSERT_TRUE(WriteAll(BadFile, Bad));
    EXPECT_FALSE(Form->OpenDesign(BadFile));
    ASSERT_EQ(Prompt.Errors().size(), 1);
    EXPECT_TRUE(Prompt.Errors().first().contains(QStringLiteral("bad.scope")));
    EXPECT_TRUE(Prompt.Errors().first().contains(QStringLiteral("indicators[1]")));
    // Ids, current indicator and picture all stay as they were before the failed open.
    EXPECT_EQ(Ids(), IdsBefore);
    EXPECT_EQ(Panel().CurrentId(), QStringLiteral("top.1"));
    EXPECT_TRUE(Picture() == Before);
}

TEST_F(PanelWindowTest, TheListShowsEveryIndicatorAndSelectsRenamesMovesAndDeletes)
{
    OpenFour();
    const QSize WindowSize = Form->size();
    // The list opens as a tool window and must leave the main window's size as it was.
    Form->actIndicators->trigger();
    TIndicatorList* List = Form->IndicatorList;
    ASSERT_TRUE(List->isVisible());
    EXPECT_TRUE(List->windowFlags().testFlag(Qt::Tool));
    EXPECT_EQ(Form->size(), WindowSize);
    QTableWidget* Table = List->Table;
    ASSERT_EQ(Table->rowCount(), 4);
    EXPECT_EQ(Table->item(1, TIndicatorList::colId)->text(), QStringLiteral("bar"));
    EXPECT_EQ(Table->item(1, TIndicatorList::colKind)->text(), Utf8("линейная шкала"));
    EXPECT_EQ(Table->item(1, TIndicatorList::colName)->text(), Utf8("Давление"));
    // The table's selection follows the panel's current indicator, top.1.
    EXPECT_EQ(List->SelectedId(), QStringLiteral("top.1"));

    // Selecting row 1 makes bar current and loads its name and its value range into the controls.
    Table->selectRow(1);
    EXPECT_EQ(Panel().CurrentId(), QStringLiteral("bar"));
    EXPECT_EQ(Form->edName->text(), Utf8("Давление"));
    EXPECT_EQ(Form->trbarValue->minimum(), -110);

    // Ids are checked as in the file; a refused one goes back in the list.
    const struct {
        const char* Typed;
        const char* Says;
    } Refused[] = {{"dial", "уже есть"}, {"два слова", "не подходит"}, {"", "не подходит"}};
    // Each refused id gives exactly one message containing the expected words, and the cell is put
    // back to bar.
    for (const auto& R : Refused) {
        SCOPED_TRACE(R.Typed);
        Prompt.Messages.clear();
        Table->item(1, TIndicatorList::colId)->setText(Utf8(R.Typed));
        ASSERT_EQ(Prompt.Texts(QStringLiteral("message")).size(), 1);
        EXPECT_TRUE(Prompt.Texts().first().contains(Utf8(R.Says))) << Prompt.Texts().first().toStdString();
        EXPECT_EQ(Panel().IdAt(1), QStringLiteral("bar"));
        EXPECT_EQ(Table->item(1, TIndicatorList::colId)->text(), QStringLiteral("bar"));
    }
    Prompt.Messages.clear();
    // A dotted id is taken without any message.
    Table->item(3, TIndicatorList::colId)->setText(QStringLiteral("boiler.current"));
    EXPECT_EQ(Panel().IdAt(3), QStringLiteral("boiler.current"));
    EXPECT_TRUE(Prompt.Silent());

    // Raised over the lamp and the ring: painted on top, the picture as drawn from scratch.
    Click(List->bttUp);
    Click(List->bttUp);
    EXPECT_EQ(Ids(), QStringList({QStringLiteral("dial"), QStringLiteral("lamp"), QStringLiteral("boiler.current"),
                                  QStringLiteral("bar")}));
    EXPECT_FALSE(List->bttUp->isEnabled());
    EXPECT_EQ(Table->item(3, TIndicatorList::colId)->text(), QStringLiteral("bar"));
    EXPECT_TRUE(Exact());
    // Down lowers bar one place, from 3 back to 2.
    Click(List->bttDown);
    EXPECT_EQ(Panel().IndexOf(QStringLiteral("bar")), 2);
    EXPECT_TRUE(Exact());

    // Delete removes the selected row, bar, leaving three rows and nothing current.
    Click(List->bttDelete);
    EXPECT_EQ(Scope, nullptr);
    EXPECT_EQ(Table->rowCount(), 3);
    EXPECT_TRUE(List->SelectedId().isEmpty());
    EXPECT_TRUE(Exact());

    // The renamed one keeps its source in the file.
    Prompt.DesignSaveAnswers = {Folder.filePath(QStringLiteral("renamed.scope"))};
    Form->SaveDesignClick();
    TDesignError Error;
    // The file is read back with LoadDesign, so it must be a valid design; after bar's deletion
    // index 2 holds the renamed indicator with its original source.
    const std::optional<TScopeDesign> Saved = LoadDesign(Folder.filePath(QStringLiteral("renamed.scope")), Error);
    ASSERT_TRUE(Saved) << Error.Message.toStdString();
    ASSERT_EQ(Saved->Indicators.size(), 3u);
    EXPECT_EQ(Saved->Indicators[2].Id, QStringLiteral("boiler.current"));
    ASSERT_TRUE(Saved->Indicators[2].Source);
    EXPECT_EQ(Saved->Indicators[2].Source->Topic, QStringLiteral("plant/boiler/current"));
}

TEST_F(PanelWindowTest, ADragOverOtherIndicatorsLeavesThePictureExactWhileAndAfter)
{
    OpenFour();
    // dial, at 20,20, lies first in painting order, under bar, lamp and top.1.
    ASSERT_TRUE(Form->SelectIndicator(QStringLiteral("dial")));
    const QImage Before = Picture().copy();
    // The press at 0,0 is beside every indicator, so it starts a drag of dial.
    Form->Image1MouseDown(Qt::LeftButton, Qt::NoModifier, 0, 0);
    Form->Image1MouseMove(Qt::NoModifier, 70, 60);
    Form->Image1MouseMove(Qt::NoModifier, 90, 70);
    // A command under the drag sees no frame; the picture is the panel without the dragged one.
    Click(Form->bttStyle);
    EXPECT_TRUE(Exact());
    Form->Image1MouseMove(Qt::NoModifier, 100, 80);
    Form->Image1MouseUp(Qt::LeftButton, Qt::NoModifier, 100, 80);
    // The release at 100,80 puts dial's corner there.
    EXPECT_EQ(Scope->Left(), 100);
    EXPECT_TRUE(Exact());
    // The drag from 0,0 to 20,20 puts dial back at its starting corner, and the test expects the
    // second Style click to give back dial's look, so the picture matches Before.
    Drag(0, 0, 20, 20);
    Click(Form->bttStyle);
    EXPECT_TRUE(Picture() == Before);
}

TEST_F(PanelWindowTest, ASwitchInErrorBlinksAsThePanelsLookHeldStillUnderADragAndSavedShown)
{
    Open();
    Choose(Form->CbBoxScopes, 2);  // a switch
    Click(Form->bttCreate);
    // -20 lies below the switch's range, and the panel's blink timer starts.
    SetTrackBar(Form->trbarValue, -20);  // below its range: an error
    QTimer& Blink = Panel().BlinkTimer();
    ASSERT_TRUE(Blink.isActive());
    Choose(Form->CbBoxScopes, 1);
    Form->actAddIndicator->trigger();  // a ring over it, current
    ASSERT_EQ(Panel().CurrentId(), QStringLiteral("scope2"));
    EXPECT_TRUE(Exact());

    Form->Image1MouseDown(Qt::LeftButton, Qt::NoModifier, 0, 0);
    // Moving with the button down drags the current ring, and blinking stops while it does.
    Form->Image1MouseMove(Qt::NoModifier, 150, 60);
    EXPECT_FALSE(Blink.isActive());
    Form->Timer1Timer();  // the signal reaches the hidden ring; the switch blinks no more for it
    EXPECT_FALSE(Blink.isActive());
    // The release restarts blinking, and the picture equals FromScratch, which shows the switch.
    Form->Image1MouseUp(Qt::LeftButton, Qt::NoModifier, 150, 60);
    EXPECT_TRUE(Blink.isActive());
    EXPECT_TRUE(Exact());

    // In the dark half the switch is off the picture, never through its visibility; a saved
    // picture has it all the same.
    Panel().BlinkTick();
    ASSERT_FALSE(Panel().BlinkShownHalf());
    EXPECT_TRUE(Panel().At(0).Visible());
    EXPECT_FALSE(Picture() == FromScratch());
    Prompt.Accept = true;
    Prompt.ChosenName = Folder.filePath(QStringLiteral("blink.bmp"));
    Prompt.ChosenIndex = 2;
    Click(Form->bttSaveImg);
    // The saved file equals FromScratch, so it shows the switch even in the dark half.
    EXPECT_TRUE(LoadedPicture(*Prompt.ChosenName) == FromScratch());
    EXPECT_TRUE(Prompt.Errors().isEmpty());
}
