// Designs through the window: saved with every field changed and opened in a fresh window, opened
// from the command line's way in and dropped on the window, and refused with nothing changed.
#include "WorkbenchFixture.h"

#include "app/window/StatusBar.h"
#include "graphics/TImage.h"
#include "design/ScopeFromDesign.h"

#include <QApplication>
#include <QGuiApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QUrl>
#include <cstring>

namespace {

// Turns the UTF-8 bytes of a source literal, such as the Cyrillic names and status texts below,
// into a QString that can be compared with what the window shows.
QString Utf8(const char* Text)
{
    return QString::fromUtf8(Text);
}

// Reals compared by their bits: a value that only prints the same is not the same.
bool SameBits(long double A, long double B)
{
    // Only the first ten bytes are compared, so the padding that fills a long double out to its
    // full size plays no part.
    return std::memcmp(&A, &B, 10) == 0;  // the x86-64 extended value's 80 bits
}

::testing::AssertionResult SameDesign(const TIndicatorDesign& A, const TIndicatorDesign& B)
{
    // Plain equality comes first. The bit check after it catches reals that compare equal but
    // differ in their bits, such as 0 and -0.
    if (!(A == B))
        return ::testing::AssertionFailure() << "the designs differ";
    // Every bound of the range is paired with its counterpart in B.
    const std::pair<long double, long double> Reals[] = {
        {A.Range.Min, B.Range.Min},       {A.Range.Max, B.Range.Max},       {A.Range.BegNeg, B.Range.BegNeg},
        {A.Range.EndNeg, B.Range.EndNeg}, {A.Range.BegPos, B.Range.BegPos}, {A.Range.EndPos, B.Range.EndPos}};
    // The check stops at the first pair that differs, and the message does not say which bound it
    // was.
    for (const auto& [X, Y] : Reals)
        if (!SameBits(X, Y))
            return ::testing::AssertionFailure() << "a real differs in its bits";
    return ::testing::AssertionSuccess();
}

// True only when the file opens and every byte is written. WriteOnly replaces anything already
// there. The tests use this both to plant designs and to plant files that are not designs.
bool WriteText(const QString& Name, const QByteArray& Text)
{
    QFile File(Name);
    return File.open(QIODevice::WriteOnly) && File.write(Text) == Text.size();
}

// What the panel shows, to compare one window's with another's.
struct TPanelState {
    QString Name, Kind, Mode, Filter, XBeg, YBeg, SetValue, Value;
    int FilterPosition, SignalMin, SignalMax;
    // The defaulted comparison checks every member in declaration order, so EXPECT_EQ can compare
    // whole panels.
    bool operator==(const TPanelState&) const = default;
};

TPanelState PanelOf(const TForm1& Form)
{
    // The initializers follow the member order. For example, FilterPosition is the filter track
    // bar's position, and SignalMin and SignalMax are the value track bar's limits.
    return {Form.edName->text(),        Form.CbBoxScopes->currentText(), Form.CbBoxWall->currentText(),
            Form.ftxtNumLPF->text(),    Form.stxtXBeg->text(),           Form.stxtYBeg->text(),
            Form.edSet->text(),         Form.stxtValue->text(),          Form.trbarNumLPF->value(),
            Form.trbarValue->minimum(), Form.trbarValue->maximum()};
}

// gtest finds this by argument-dependent lookup in the same namespace, so a failed panel
// comparison prints every field separated by " | " instead of raw bytes.
void PrintTo(const TPanelState& S, std::ostream* Out)
{
    *Out << QStringList{S.Name, S.Kind, S.Mode, S.Filter, S.XBeg, S.YBeg, S.SetValue, S.Value}
                .join(QStringLiteral(" | "))
                .toStdString()
         << " | " << S.FilterPosition << " | " << S.SignalMin << ".." << S.SignalMax;
}

}  // namespace

// The helpers build an indicator only through the window's own controls and handlers, the same
// path a user takes.
class DesignWindowTest : public WorkbenchTest {
protected:
    // Picks quantity Item, types its text and presses the set button, just as a user sets one
    // value.
    void SetQuantity(int Item, const QString& Text)
    {
        Choose(Form->CbBoxSet, Item);
        Type(Form->edSet, Text);
        Click(Form->bttSet);
    }

    // An indicator of Kind on a picture of its own, every value the window sets changed.
    void MakeDesignedIndicator(int Kind, bool Visible, const QString& PictureFile)
    {
        // This is the queued answer to the picture dialog that the action opens.
        Prompt.OpenAnswers = {PictureFile};
        Form->actLoadPicture->trigger();
        ASSERT_EQ(Form->PictureFile(), PictureFile);
        Choose(Form->CbBoxScopes, Kind);
        Click(Form->bttCreate);
        ASSERT_TRUE(Scope);
        // A name with Cyrillic letters and "№" checks that text which is not ASCII survives saving
        // and opening.
        Type(Form->edName, Utf8("Давление №7"));
        // The style, compact and transparent buttons each get one click. SameDesign later requires
        // that whatever they set comes back from the file.
        Click(Form->bttStyle);
        Click(Form->bttCompact);
        Click(Form->bttTransporent);
        // Values that a double cannot hold: they must come back as the extended values typed.
        SetQuantity(0, QStringLiteral("-12.1"));
        // Item 3 is the maximum. Minimum and maximum go in first, so the bounds typed after them
        // (-11.9, -5.3, 30.7 and 20.1) lie inside -12.1..37.3.
        SetQuantity(3, QStringLiteral("37.3"));
        SetQuantity(1, QStringLiteral("-11.9"));
        SetQuantity(2, QStringLiteral("-5.3"));
        SetQuantity(4, QStringLiteral("30.7"));
        SetQuantity(5, QStringLiteral("20.1"));
        // Exact equality with the long double literal shows that the text was read at extended
        // precision: a value that passed through a double would differ from -12.1L.
        ASSERT_EQ(Scope->MinValue(), -12.1L);
        ASSERT_EQ(Scope->BegPosBound(), 20.1L);
        // The test below expects the design's mode to be vcTolerance after this choice.
        Choose(Form->CbBoxWall, 2);
        SetTrackBar(Form->trbarNumLPF, 7);
        // The drag ends at x=33, which the test then checks as the design's Left.
        Form->Image1MouseDown(Qt::LeftButton, Qt::NoModifier, 5, 5);
        Form->Image1MouseMove(Qt::NoModifier, 33, 21);
        Form->Image1MouseUp(Qt::LeftButton, Qt::NoModifier, 33, 21);
        // Hiding comes last, so every other setting was made while the indicator was shown.
        if (!Visible)
            Click(Form->bttVisible);
        // With quantity 0 chosen in both windows, the value box shows the minimum, which lets
        // PanelOf compare them.
        Choose(Form->CbBoxSet, 0);
    }
};

TEST_F(DesignWindowTest, EachKindSavedWithEveryFieldChangedOpensTheSameInAFreshWindow)
{
    // Each of the three kinds is covered, and the middle one is saved hidden so that a false
    // Visible must survive too.
    const struct {
        int Kind;
        bool Visible;
    } Cases[] = {{0, true}, {1, false}, {2, true}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Kind);
        OpenWindow();
        // Each kind gets its own 300 × 200 picture with its own file name and a distinct last
        // argument, so a picture left over from an earlier case would not match.
        const QString Base = WriteRandomJpeg(QStringLiteral("base%1.jpg").arg(C.Kind), 300, 200, 40 + C.Kind);
        MakeDesignedIndicator(C.Kind, C.Visible, Base);
        // Taken before saving, this is the reference that the reopened indicator must match bit
        // for bit.
        const std::optional<TIndicatorDesign> Saved = IndicatorDesignOf(*Scope);
        ASSERT_TRUE(Saved);
        EXPECT_EQ(Saved->Left, 33);
        EXPECT_EQ(Saved->Mode, vcTolerance);
        EXPECT_EQ(Saved->Filter, 7);
        EXPECT_EQ(Saved->Visible, C.Visible);
        const TPanelState Panel = PanelOf(*Form);
        const QString File = Folder.filePath(QStringLiteral("kind%1").arg(C.Kind));  // the suffix is added
        Prompt.DesignSaveAnswers = {File};
        Form->actSaveDesign->trigger();
        // Silent means no dialog or message came up. On failure the collected texts are printed.
        EXPECT_TRUE(Prompt.Silent()) << Prompt.Texts().join(QStringLiteral("; ")).toStdString();
        ASSERT_TRUE(QFileInfo::exists(File + QStringLiteral(".scope")));
        EXPECT_EQ(Form->StatusBar1->ResultPanel()->text(), Utf8(" Проект сохранён: kind%1.scope").arg(C.Kind));
        // The picture is kept by its name relative to the design.
        TDesignError Error;
        // The file is read back directly, without the window, to check what was written.
        const std::optional<TScopeDesign> OnDisk = LoadDesign(File + QStringLiteral(".scope"), Error);
        ASSERT_TRUE(OnDisk) << Error.Message.toStdString();
        EXPECT_EQ(OnDisk->Picture, Base);

        // A fresh window holds none of the first one's state, so anything that matches must have
        // come from the file.
        OpenWindow();
        Prompt.DesignOpenAnswers = {File + QStringLiteral(".scope")};
        Form->actOpenDesign->trigger();
        EXPECT_TRUE(Prompt.Silent()) << Prompt.Texts().join(QStringLiteral("; ")).toStdString();
        ASSERT_TRUE(Scope);
        const std::optional<TIndicatorDesign> Opened = IndicatorDesignOf(*Scope);
        ASSERT_TRUE(Opened);
        EXPECT_TRUE(SameDesign(*Opened, *Saved));
        EXPECT_EQ(PanelOf(*Form), Panel);
        EXPECT_EQ(Form->PictureFile(), Base);
        EXPECT_EQ(Form->StatusBar1->ResultPanel()->text(), Utf8(" Проект открыт: kind%1.scope").arg(C.Kind));
        EXPECT_EQ(Form->StatusBar1->PicturePanel()->text(), Utf8("Картинка: base%1.jpg, 300 × 200").arg(C.Kind));
        // Under the indicator lies the design's picture, every pixel of it.
        Scope->SetVisible(false);
        EXPECT_TRUE(SamePixels(Picture(), LoadedPicture(Base)));
        EXPECT_EQ(Form->Image1->size(), QSize(300, 200));
        // Clearing the messages makes the next case's Silent check count only its own prompts.
        Prompt.Messages.clear();
    }
}

TEST_F(DesignWindowTest, ADesignReplacesTheIndicatorAndOneWithoutAnyRemovesIt)
{
    OpenWindow();
    const QImage Default = Picture();
    Click(Form->bttCreate);
    const QString File = Folder.filePath(QStringLiteral("empty.scope"));
    // The file has no indicator key and an empty picture: opening it removes the indicator, keeps
    // the picture shown and empties the position and value boxes.
    ASSERT_TRUE(WriteText(File, "{\"format\": \"scopebench-design\", \"version\": 1, \"picture\": \"\"}"));
    EXPECT_TRUE(Form->OpenFile(File));
    EXPECT_FALSE(Scope);
    EXPECT_TRUE(SamePixels(Picture(), Default));
    EXPECT_EQ(Form->stxtXBeg->text(), QString());
    EXPECT_EQ(Form->edSet->text(), QString());
    EXPECT_TRUE(Prompt.Silent());
}

// As a user writes one by hand, the keys as the format gives them.
QByteArray HandWritten(const char* Picture, const char* Kind = "switch", const char* Mode = "threshold")
{
    // arg fills %1, %2 and %3 in order. The end of the negative side is 1, above zero, which is
    // what the missing-picture test's status text reports. For example, HandWritten("", "dial")
    // yields "picture": "" and "kind": "dial".
    return QString::fromUtf8(R"json({
  "format": "scopebench-design",
  "version": 1,
  "picture": "%1",
  "indicator": {
    "kind": "%2", "left": 12, "top": 9, "name": "Насос", "units": "(В)", "style": 1,
    "compact": true, "transparent": false, "visible": true,
    "min": 0, "max": 10, "begNeg": 2, "endNeg": 1, "begPos": 8, "endPos": 9,
    "mode": "%3", "filter": 3
  }
})json")
        .arg(QString::fromUtf8(Picture), QString::fromUtf8(Kind), QString::fromUtf8(Mode))
        .toUtf8();
}

TEST_F(DesignWindowTest, GivenByNameOrDroppedADesignOpensWithItsPicture)
{
    // The picture lies beside the design, which names it only as "panel.jpg".
    const QString Base = WriteRandomJpeg(QStringLiteral("panel.jpg"), 120, 90, 3);
    const QString File = Folder.filePath(QStringLiteral("hand.scope"));
    ASSERT_TRUE(WriteText(File, HandWritten("panel.jpg")));
    // The same file is opened both ways, each time in a fresh window.
    for (const bool Dropped : {false, true}) {
        SCOPED_TRACE(Dropped ? "dropped" : "by name");
        OpenWindow();
        if (Dropped) {
            QMimeData Data;
            Data.setUrls({QUrl::fromLocalFile(File)});
            // The window must accept the drag's entry; only then does the drop count.
            QDragEnterEvent Enter(QPoint(400, 300), Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(Form.get(), &Enter);
            EXPECT_TRUE(Enter.isAccepted());
            QDropEvent Drop(QPointF(400, 300), Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(Form.get(), &Drop);
            EXPECT_TRUE(Drop.isAccepted());
            // Runs any work that the drop left queued before the checks below.
            QCoreApplication::processEvents();
        } else {
            // As the program opens a file from its command line, blanks around it trimmed.
            EXPECT_TRUE(Form->OpenFile(QStringLiteral(" ") + File + QStringLiteral(" ")));
        }
        EXPECT_TRUE(Prompt.Silent()) << Prompt.Texts().join(QStringLiteral("; ")).toStdString();
        ASSERT_TRUE(Scope);
        const std::optional<TIndicatorDesign> D = IndicatorDesignOf(*Scope);
        ASSERT_TRUE(D);
        EXPECT_EQ(D->Kind, skSwitch);
        EXPECT_EQ(D->Name, Utf8("Насос"));
        EXPECT_EQ(D->Mode, vcThreshold);
        EXPECT_EQ(D->Filter, 3);
        EXPECT_EQ(Form->edName->text(), Utf8("Насос"));
        // A hand-written "threshold" selects mode item 1 and "switch" selects kind item 2.
        EXPECT_EQ(Form->CbBoxWall->currentIndex(), 1);
        EXPECT_EQ(Form->CbBoxScopes->currentIndex(), 2);
        EXPECT_EQ(Form->trbarNumLPF->value(), 3);
        EXPECT_EQ(Form->ftxtNumLPF->text(), QStringLiteral("3"));
        EXPECT_EQ(Form->stxtXBeg->text(), QStringLiteral("12"));
        EXPECT_EQ(Form->stxtYBeg->text(), QStringLiteral("9"));
        EXPECT_EQ(Form->edSet->text(), QStringLiteral("0"));  // the minimum is the quantity chosen
        EXPECT_EQ(Form->trbarValue->minimum(), 0);
        // The track bar reaches a tenth past the maximum: 10 * 11 / 10 = 11.
        EXPECT_EQ(Form->trbarValue->maximum(), 11);
        EXPECT_EQ(Form->PictureFile(), Base);
        Scope->SetVisible(false);
        EXPECT_TRUE(SamePixels(Picture(), LoadedPicture(Base)));
    }
}

TEST_F(DesignWindowTest, DropsOfOtherFilesAreNotTaken)
{
    OpenWindow();
    // One file with another suffix, two files at once, and one address that is not local: the
    // window must refuse each of them at drag entry.
    const QString Png = Folder.filePath(QStringLiteral("x.png"));
    ASSERT_TRUE(WriteText(Png, "png"));
    QMimeData One, Two, Remote;
    One.setUrls({QUrl::fromLocalFile(Png)});
    Two.setUrls({QUrl::fromLocalFile(DefaultPicture), QUrl::fromLocalFile(DefaultPicture)});
    Remote.setUrls({QUrl(QStringLiteral("https://example.org/x.jpg"))});
    for (QMimeData* Data : {&One, &Two, &Remote}) {
        QDragEnterEvent Enter(QPoint(400, 300), Qt::CopyAction, Data, Qt::LeftButton, Qt::NoModifier);
        // Events start out accepted, so resetting this flag leaves only the window's own answer to
        // decide the check.
        Enter.setAccepted(false);
        QApplication::sendEvent(Form.get(), &Enter);
        EXPECT_FALSE(Enter.isAccepted());
    }
}

TEST_F(DesignWindowTest, ADesignWhosePictureIsMissingOpensOnTheCurrentPicture)
{
    OpenWindow();
    const QImage Default = Picture();
    const QString File = Folder.filePath(QStringLiteral("lost.scope"));
    // The picture's folder does not exist. The design is still opened, on the picture already
    // shown.
    ASSERT_TRUE(WriteText(File, HandWritten("gone/panel.jpg", "ring", "off")));
    EXPECT_TRUE(Form->OpenFile(File));
    ASSERT_EQ(Prompt.Texts(QStringLiteral("message")).size(), 1u);
    const QString Message = Prompt.Texts(QStringLiteral("message")).first();
    EXPECT_TRUE(Message.contains(QStringLiteral("lost.scope"))) << Message.toStdString();
    // The message names the picture by its path resolved against the design's folder.
    EXPECT_TRUE(Message.contains(Folder.filePath(QStringLiteral("gone/panel.jpg")))) << Message.toStdString();
    // A missing picture is reported as a message, not as an error.
    EXPECT_TRUE(Prompt.Errors().isEmpty());
    ASSERT_TRUE(Scope);
    EXPECT_EQ(Form->PictureFile(), DefaultPicture);
    Scope->SetVisible(false);
    EXPECT_TRUE(SamePixels(Picture(), Default));
    // The hand-written bounds on the negative side lie above zero: what became of them is said too.
    const QString Said = Form->StatusBar1->ResultPanel()->text();
    EXPECT_TRUE(Said.startsWith(Utf8(" Проект открыт: lost.scope (на текущей картинке). "))) << Said.toStdString();
    EXPECT_TRUE(Said.contains(Utf8("Конечная отрицательная граница 1 заменена на 0 (не задана): она должна быть "
                                   "меньше 0.")))
        << Said.toStdString();
}

TEST_F(DesignWindowTest, ADesignWhosePictureIsRefusedOpensOnTheCurrentPictureAfterTheServicesMessage)
{
    OpenWindow();
    // The indicator is created and then hidden, so Default is the bare picture that must still be
    // shown afterwards.
    Click(Form->bttCreate);
    Scope->SetVisible(false);
    const QImage Default = Picture();
    // An eight-byte file with a picture's suffix, which the image service refuses to load.
    ASSERT_TRUE(WriteText(Folder.filePath(QStringLiteral("broken.jpg")), QByteArray("\xFF\xD8\xFF\xE0 cut", 8)));
    const QString File = Folder.filePath(QStringLiteral("broken.scope"));
    ASSERT_TRUE(WriteText(File, HandWritten("broken.jpg", "line", "off")));
    EXPECT_TRUE(Form->OpenFile(File));
    // The service says what is wrong with the picture, the window that the design opened anyway.
    ASSERT_EQ(Prompt.Errors().size(), 1);
    EXPECT_TRUE(Prompt.Errors().first().contains(QStringLiteral("broken.jpg")))
        << Prompt.Errors().first().toStdString();
    ASSERT_EQ(Prompt.Texts(QStringLiteral("message")).size(), 1);
    EXPECT_TRUE(Prompt.Texts(QStringLiteral("message")).first().contains(QStringLiteral("broken.scope")));
    ASSERT_TRUE(Scope);
    EXPECT_EQ(ScopeKindOf(*Scope), skLine);
    EXPECT_EQ(Form->PictureFile(), DefaultPicture);
    Scope->SetVisible(false);
    EXPECT_TRUE(SamePixels(Picture(), Default));
    // No override cursor may be left behind after the picture failed to load.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(DesignWindowTest, BadDesignsAreRefusedNamingFileAndKeyAndNothingChanges)
{
    const struct {
        const char* Name;
        QByteArray Text;
        const char* Key;  // named in the message; empty: the file as a whole
    } Cases[] = {
        {"notjson.scope", "panel.jpg", ""},
        {"format.scope", R"({"format": "other", "version": 1, "picture": ""})", "format"},
        {"version.scope", R"({"format": "scopebench-design", "version": 4, "picture": ""})", "version"},
        {"kind.scope", HandWritten("", "dial"), "indicator.kind"},
        {"mode.scope", HandWritten("", "ring", "always"), "indicator.mode"},
        {"type.scope", HandWritten("").replace("\"style\": 1", "\"style\": \"1\""), "indicator.style"},
        {"missing.scope", HandWritten("").replace("\"max\": 10,", ""), "indicator.max"},
    };
    OpenWindow();
    Click(Form->bttCreate);
    // The filter is moved off its default so that any reset of the panel would show up as a
    // difference.
    SetTrackBar(Form->trbarNumLPF, 4);
    const TPanelState Panel = PanelOf(*Form);
    const std::optional<TIndicatorDesign> Before = IndicatorDesignOf(*Scope);
    const QImage Shown = Picture();
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        const QString File = Folder.filePath(QString::fromUtf8(C.Name));
        ASSERT_TRUE(WriteText(File, C.Text));
        // Clearing per case makes the single expected error this file's own.
        Prompt.Messages.clear();
        Prompt.DesignOpenAnswers = {File};
        Form->actOpenDesign->trigger();
        ASSERT_EQ(Prompt.Errors().size(), 1);
        const QString Error = Prompt.Errors().first();
        EXPECT_TRUE(Error.contains(QString::fromUtf8(C.Name))) << Error.toStdString();
        // An empty Key skips this check, because the message then names only the file.
        if (*C.Key) {
            // The key must appear inside «», with a dotted path for keys under the indicator.
            EXPECT_TRUE(Error.contains(Utf8("«%1»").arg(QString::fromUtf8(C.Key)))) << Error.toStdString();
        }
        ASSERT_TRUE(Scope);
        // The optional designs compare equal only if the indicator kept every value.
        EXPECT_EQ(IndicatorDesignOf(*Scope), Before);
        EXPECT_EQ(PanelOf(*Form), Panel);
        EXPECT_TRUE(SamePixels(Picture(), Shown));
        EXPECT_EQ(Form->PictureFile(), DefaultPicture);
        EXPECT_EQ(Form->StatusBar1->ResultPanel()->text(), Utf8(" ОШИБКА при открытии проекта"));
    }
}

TEST_F(DesignWindowTest, SaveAsksBeforeReplacingAndReportsAFolderInTheWay)
{
    OpenWindow();
    Click(Form->bttCreate);
    const QString File = Folder.filePath(QStringLiteral("d.scope"));
    ASSERT_TRUE(WriteText(File, "old"));
    // Refusing to replace the file must leave its old bytes untouched.
    Prompt.Answer = false;
    Prompt.DesignSaveAnswers = {File};
    Form->actSaveDesign->trigger();
    EXPECT_EQ(Prompt.Questions().size(), 1);
    QFile Old(File);
    ASSERT_TRUE(Old.open(QIODevice::ReadOnly));
    EXPECT_EQ(Old.readAll(), QByteArray("old"));
    Old.close();

    // The dialog comes up with the name saved last.
    Prompt.Answer = true;
    // The third dialog, opened after a save to File succeeded, must show File. The empty answer
    // ends that dialog without saving.
    Prompt.DesignSaveAnswers = {File, QString()};
    Form->actSaveDesign->trigger();
    Form->actSaveDesign->trigger();
    ASSERT_EQ(Prompt.DesignSaveShownNames.size(), 3);
    EXPECT_EQ(Prompt.DesignSaveShownNames.at(2), File);

    // A folder carrying the design's name blocks the save, and the error names it.
    ASSERT_TRUE(QDir(Folder.path()).mkdir(QStringLiteral("in the way.scope")));
    Prompt.Messages.clear();
    Prompt.DesignSaveAnswers = {Folder.filePath(QStringLiteral("in the way.scope"))};
    Form->actSaveDesign->trigger();
    ASSERT_EQ(Prompt.Errors().size(), 1);
    EXPECT_TRUE(Prompt.Errors().first().contains(QStringLiteral("in the way.scope")));
    EXPECT_EQ(Form->StatusBar1->ResultPanel()->text(), Utf8(" ОШИБКА при сохранении проекта"));
}
