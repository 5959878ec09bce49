// Bad input of every kind through the window: numbers, names, file names and files. Each gets
// its message or its silent refusal, no file and no pixel is damaged, and the window goes on.
#include "WorkbenchFixture.h"

#include "graphics/TImage.h"
#include "imaging/ImgLoadSave01.h"

#include <QApplication>
#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImageWriter>
#include <QtEndian>
#include <functional>
#include <map>
#include <string>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

// Declared ahead so that TBadInput::Prepare can take the fixture by reference before the fixture
// is defined.
class BadInputTest;

namespace {

// Source literals here are UTF-8, so the Cyrillic texts and names must be decoded from UTF-8 to
// compare equal.
QString Utf8(const char* Text)
{
    return QString::fromUtf8(Text);
}

// These are the exact texts the window shows. A refused number is compared whole, and the file
// messages are compared with the name or extension appended.
const QString NumberRefusedText = Utf8("Не могу преобразовать в цифру");
const QString MissingText = Utf8("НЕ НАЙДЕН ФАЙЛ С ИМЕНЕМ : \r\n");
const QString UnsupportedText = Utf8("НЕ ПОДДЕРЖИВАЕМЫЙ ФОРМАТ : ");

// What a row must lead to.
enum class TExpect {
    Accepted,       // a number or a name taken as it stands
    NumberRefused,  // the message and the pale red box
    Loaded,         // the picture replaced by the file's
    Silent,         // refused without a word
    Missing,        // "not found" with the trimmed name
    Unsupported,    // "unsupported format" with the extension
    Error,          // an error box that names the file
};

struct TBadInput {
    std::string Name;
    // Kind is the index chosen in CbBoxScopes before Create.
    int Kind = 1;  // the indicator on the picture: line, ring or switch
    TExpect Expect = TExpect::Accepted;

    // Numbers: typed into edSet for the quantity Item, read in a comma (German) or dot locale.
    bool CommaLocale = false;
    // Item is the index chosen in CbBoxSet. Index 0 sets the indicator's minimum and the track
    // bar's minimum; any other index is checked against the maximums.
    int Item = 3;
    QString Text;
    long double Value = 0;  // kept by the indicator
    QString Shown;          // written back into edSet
    int TrackLimit = 0;     // the signal track bar's new minimum (item 0) or maximum (item 3)

    // Names: typed key by key, or pasted at once.
    bool Paste = false;

    // File names and files: makes what the dialog answers with; Detail is the extension of an
    // unsupported name.
    std::function<QString(BadInputTest&)> Prepare;
    QString Detail;
};

// Google Test calls this to print a parameter in failure output, so a failing row shows its name
// instead of a byte dump.
void PrintTo(const TBadInput& Row, std::ostream* Out)
{
    *Out << Row.Name;
}

QString Repeat(const char* Piece, int Times)
{
    return Utf8(Piece).repeated(Times);
}

// A refused number row: only the text and where it is typed matter.
TBadInput NumberRow(std::string Name, bool Comma, int Item, QString Text)
{
    TBadInput Row;
    Row.Name = std::move(Name);
    Row.CommaLocale = Comma;
    Row.Item = Item;
    Row.Text = std::move(Text);
    Row.Expect = TExpect::NumberRefused;
    return Row;
}

// An accepted number row builds on the refused form and then switches Expect. For example, "1,5"
// in the comma locale must give 1.5, show "1,5" and set the track maximum to 2.
TBadInput NumberRow(std::string Name, bool Comma, int Item, QString Text, long double Value, const char* Shown,
                    int TrackLimit)
{
    TBadInput Row = NumberRow(std::move(Name), Comma, Item, std::move(Text));
    Row.Expect = TExpect::Accepted;
    Row.Value = Value;
    Row.Shown = Utf8(Shown);
    Row.TrackLimit = TrackLimit;
    return Row;
}

// Expect keeps its default, Accepted, because a name is never refused.
TBadInput NameRow(std::string Name, int Kind, QString Text, bool Paste)
{
    TBadInput Row;
    Row.Name = std::move(Name);
    Row.Kind = Kind;
    Row.Text = std::move(Text);
    Row.Paste = Paste;
    return Row;
}

// Prepare runs in Arrange, before the files are listed, so any file it writes counts as already
// present.
TBadInput FileRow(std::string Name, TExpect Expect, std::function<QString(BadInputTest&)> Prepare, QString Detail = {})
{
    TBadInput Row;
    Row.Name = std::move(Name);
    Row.Expect = Expect;
    Row.Prepare = std::move(Prepare);
    Row.Detail = std::move(Detail);
    return Row;
}

// The Base role is the edit's background. The window tints it pale red on a refused number and
// must leave it at the application's colour otherwise.
QColor EditColour(const QLineEdit* Edit)
{
    return Edit->palette().color(QPalette::Base);
}

}  // namespace

class BadInputTest : public WorkbenchTest, public ::testing::WithParamInterface<TBadInput> {
public:
    using WorkbenchTest::Folder;

    // A file of these bytes in the test's folder; Name may hold folders.
    QString WriteFile(const QString& Name, const QByteArray& Bytes)
    {
        // Name may hold folders, as with "Картинки пульта/вид спереди.jpg", so mkpath creates them
        // first. A failed open shows up as a failed expectation naming the path.
        const QString Path = Folder.filePath(Name);
        QDir().mkpath(QFileInfo(Path).path());
        QFile File(Path);
        EXPECT_TRUE(File.open(QIODevice::WriteOnly)) << Path.toStdString();
        File.write(Bytes);
        return Path;
    }

    // Fills a gradient that changes across both axes, or a checkerboard of indices 0 and 1 for a
    // one-bit image, and encodes it into memory in Format. No file is written.
    QByteArray Encoded(const char* Format, int Width = 40, int Height = 30,
                       QImage::Format Pixels = QImage::Format_RGB888)
    {
        QImage Image(Width, Height, Pixels);
        Image.fill(0);
        for (int Y = 0; Y < Height; ++Y)
            for (int X = 0; X < Width; ++X)
                Image.setPixel(X, Y, Pixels == QImage::Format_Mono ? (X + Y) % 2 : qRgb(X * 6, Y * 8, 90));
        QByteArray Bytes;
        QBuffer Buffer(&Bytes);
        Buffer.open(QIODevice::WriteOnly);
        QImageWriter Writer(&Buffer, Format);
        EXPECT_TRUE(Writer.write(Image)) << Writer.errorString().toStdString();
        return Bytes;
    }

    // A JPEG and a BMP as the service writes them.
    QByteArray GoodJpeg() { return ReadAll(WriteRandomJpeg(QStringLiteral("good.jpg"), 400, 300, 5)); }
    // This is the same 400 by 300 size as the good JPEG.
    QByteArray GoodBmp() { return Encoded("bmp", 400, 300); }

    static QByteArray ReadAll(const QString& Name)
    {
        QFile File(Name);
        EXPECT_TRUE(File.open(QIODevice::ReadOnly)) << Name.toStdString();
        return File.readAll();
    }

    // Every file below the folder with a digest of its bytes.
    std::map<QString, QByteArray> Files() const
    {
        // The map is keyed by full path and holds SHA-256 digests. Two snapshots compare equal
        // only if no file was added, removed or changed in content.
        std::map<QString, QByteArray> Result;
        // Hidden and system files and subfolders are included, so nothing the window might write
        // or damage escapes the comparison.
        QDirIterator It(Folder.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (It.hasNext()) {
            const QString Name = It.next();
            QFile File(Name);
            // A file that cannot be opened still appears in the map, with a marker in place of a
            // digest.
            Result[Name] = File.open(QIODevice::ReadOnly)
                             ? QCryptographicHash::hash(File.readAll(), QCryptographicHash::Sha256)
                             : QByteArray("unreadable");
        }
        return Result;
    }

    // Loads a file whose reading is refused to everyone but root; as root, the file system is
    // asked as another user for the length of the click.
    void LoadUnreadable(const QString& Name)
    {
        // Mode 0 takes every permission away, so opening the file fails for any user but root.
        ASSERT_EQ(::chmod(QFile::encodeName(Name).constData(), 0), 0);
        // Without root the mode alone makes the read fail, so a plain click is enough.
        if (::geteuid() != 0) {
            Click(Form->bttLoadPicture);
            return;
        }
        // 0711 lets another user pass through the folder to the file without listing it, so the
        // refusal comes from the file's own mode.
        ASSERT_EQ(::chmod(QFile::encodeName(Folder.path()).constData(), 0711), 0);
        // Nobody is passed as the file system user id for the click.
        const uid_t Nobody = 65534;
        ::setfsuid(Nobody);
        // setfsuid returns the previous id. The second call therefore yields Nobody only if the
        // first call took effect, which tells whether the switch happened.
        const bool Switched = int(::setfsuid(Nobody)) == int(Nobody);
        if (Switched)
            Click(Form->bttLoadPicture);
        ::setfsuid(0);
        ::chmod(QFile::encodeName(Name).constData(), 0644);
        // Without the switch, root would read the file and the row could not be tested. The
        // permissions are restored first, then the test is skipped.
        if (!Switched)
            GTEST_SKIP() << "cannot act as another user here, and root reads every file";
    }

    // Opens the window with the row's indicator on the picture, makes the row's file and notes
    // what bad input must leave alone.
    void Arrange()
    {
        // Order matters here. The window and the indicator come first, then the row's files, and
        // only then the snapshots of files, picture, size and place that the checks compare
        // against.
        const TBadInput& Row = GetParam();
        OpenWindow();
        // The German locale uses a comma as its decimal separator. It decides how the typed number
        // is read.
        if (Row.CommaLocale)
            QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        Choose(Form->CbBoxScopes, Row.Kind);
        Click(Form->bttCreate);
        // Create must have made an indicator. Every later check reads Scope.
        ASSERT_NE(Scope, nullptr);
        // Loaded stays the default picture unless a file row loads a new one.
        Loaded = DefaultPicture;
        if (Row.Prepare)
            Answer = Row.Prepare(*this);
        // Stops here if Prepare failed an expectation, so a broken setup is not reported as a
        // window fault.
        ASSERT_FALSE(HasFailure());
        FilesBefore = Files();
        Before = Picture();
        SizeBefore = Form->Image1->size();
        PlaceBefore = Scope->BoundsRect();
        // Cleared so that only the messages from the row's own action are counted.
        Prompt.Messages.clear();
    }

    // Nothing of the picture, its size or the indicator changed.
    void ExpectPictureAndIndicatorKept()
    {
        // The picture is compared pixel for pixel, and the indicator's bounds must not have moved.
        EXPECT_EQ(Picture(), Before);
        EXPECT_EQ(Form->Image1->size(), SizeBefore);
        EXPECT_EQ(Scope->BoundsRect(), PlaceBefore);
        EXPECT_TRUE(Scope->Visible());
    }

    // No file changed, and the window goes on: a tick, Delete down to the picture as loaded,
    // Create again.
    void ExpectTheWindowGoesOn()
    {
        // No file may change, not even one the row prepared, so a refused load must never write or
        // truncate anything.
        EXPECT_EQ(Files(), FilesBefore);
        Prompt.Messages.clear();
        // The track bar is set one past its middle, so the tick has a fresh value to show in
        // stxtValue.
        SetTrackBar(Form->trbarValue, (Form->trbarValue->minimum() + Form->trbarValue->maximum()) / 2 + 1);
        Form->Timer1Timer();
        EXPECT_EQ(Form->stxtValue->text(), QString::number(Form->trbarValue->value()));
        // Free must remove the indicator and leave the picture exactly as it was loaded, with no
        // trace of the indicator drawn on it.
        Click(Form->bttFree);
        ASSERT_EQ(Scope, nullptr);
        EXPECT_EQ(Picture(), LoadedPicture(Loaded));
        // A second Create, tick and Free shows the window still works after the bad input.
        Click(Form->bttCreate);
        ASSERT_NE(Scope, nullptr);
        Form->Timer1Timer();
        Click(Form->bttFree);
        EXPECT_EQ(Picture(), LoadedPicture(Loaded));
        // No message may appear during any of this.
        EXPECT_TRUE(Prompt.Messages.empty());
    }

    // Prepare's result; the file test queues it as the open dialog's answer.
    QString Answer;  // what the open dialog answers with
    // An accepted load switches this to the trimmed name, so later checks compare against that
    // file's picture.
    QString Loaded;  // the file whose picture the window ends up with
    std::map<QString, QByteArray> FilesBefore;
    QImage Before;
    QSize SizeBefore;
    TRect PlaceBefore;
};

// One suite per kind of input; each shares the fixture's start and its "the window goes on".
class BadNumberTest : public BadInputTest {};
// Separate suites give each table its own instantiation under its own prefix.
class BadNameTest : public BadInputTest {};
class BadFileTest : public BadInputTest {};

namespace {

std::vector<TBadInput> NumberRows()
{
    // Ten thousand nines make a number near 10^10000, beyond the range of long double, so the row
    // is refused.
    const QString TenThousandNines = Repeat("9", 10000);
    // Four-argument rows must be refused, and seven-argument rows accepted with their value, shown
    // text and track limit. For example, 9998 zeros before 42 give 42 and a track maximum of 46,
    // and "-0" on item 0 is shown as "0". A separator that does not match the locale is refused in
    // both directions.
    return {
        NumberRow("Empty", false, 3, QString()),
        NumberRow("Blank", false, 3, QStringLiteral(" ")),
        NumberRow("CommaInCommaLocale", true, 3, QStringLiteral("1,5"), 1.5L, "1,5", 2),
        NumberRow("CommaInDotLocale", false, 3, QStringLiteral("1,5")),
        NumberRow("DotInDotLocale", false, 3, QStringLiteral("1.5"), 1.5L, "1.5", 2),
        NumberRow("DotInCommaLocale", true, 3, QStringLiteral("1.5")),
        NumberRow("Overflowing", false, 3, QStringLiteral("1e5000")),
        NumberRow("NotANumber", false, 3, QStringLiteral("nan")),
        NumberRow("Infinite", true, 0, QStringLiteral("-inf")),
        NumberRow("NegativeZero", false, 0, QStringLiteral("-0"), 0, "0", 0),
        NumberRow("TenThousandNines", false, 3, TenThousandNines),
        NumberRow("TenThousandDigitsWithLeadingZeros", false, 3, Repeat("0", 9998) + QStringLiteral("42"), 42, "42",
                  46),
        NumberRow("TenThousandDigitsAfterTheSeparator", true, 3, QStringLiteral("4,5") + Repeat("0", 9998), 4.5L, "4,5",
                  5),
        NumberRow("TenThousandDigitsBelowTheSmallest", false, 3,
                  QStringLiteral("0.") + Repeat("0", 9998) + QStringLiteral("1")),
    };
}

std::vector<TBadInput> NameRows()
{
    // Every name is taken as it stands. This includes an empty name, tabs, newlines and control
    // bytes, 10000 characters, mixed scripts, and characters beyond the basic plane that QString
    // holds as surrogate pairs.
    return {
        NameRow("NameEmpty", 0, QString(), false),
        NameRow("NameWithControlCharacters", 0,
                Utf8("A\tB\x01"
                     "C\nD\x7F"),
                true),
        NameRow("NameOfTenThousandCharactersOnTheLine", 0, Repeat("Ж", 10000), true),
        NameRow("NameOfTenThousandCharactersOnTheRing", 1, Repeat("w", 10000), true),
        NameRow("NameInMixedScripts", 0, Utf8("Давление P1 温度 θ مرحبا"), false),
        NameRow("NameWithCharactersBeyondTheBasicPlane", 2, Utf8("Датчик 🌡 𝛼"), true),
    };
}

std::vector<TBadInput> FileNameRows()
{
    using T = TExpect;
    // Blank answers are ignored silently. Other extensions, and a name with no extension, give
    // "unsupported" with the extension in capitals. The dot in the folder "v1.2" does not count as
    // one. Missing files, folders and over-long names give "not found". Unreadable files give an
    // error. Cyrillic names, blanks and any letter case of .jpg, .jpeg or .bmp load. The 125
    // two-byte letters plus "x.jpg" make 255 bytes, while 200 of them make 404 bytes.
    return {
        FileRow("FileNameBlank", T::Silent, [](BadInputTest&) { return QStringLiteral("  \t "); }),
        FileRow(
            "FileNamePng", T::Unsupported, [](BadInputTest& F) { return F.WriteFile("picture.png", F.Encoded("png")); },
            QStringLiteral(".PNG")),
        FileRow(
            "FileNameJpe", T::Unsupported, [](BadInputTest& F) { return F.WriteFile("picture.jpe", F.GoodJpeg()); },
            QStringLiteral(".JPE")),
        FileRow(
            "FileNameWithoutExtension", T::Unsupported,
            [](BadInputTest& F) { return F.WriteFile("v1.2/picture", F.GoodJpeg()); }, QString()),
        FileRow("FileNameMissing", T::Missing, [](BadInputTest& F) { return F.Folder.filePath("missing.jpg"); }),
        FileRow("FileNameMissingUnsupported", T::Missing,
                [](BadInputTest& F) { return F.Folder.filePath("missing.png"); }),
        FileRow("FileNameOfAFolder", T::Missing,
                [](BadInputTest& F) {
                    // A folder named like a JPEG must be reported as not found, not opened as a
                    // picture.
                    QDir(F.Folder.path()).mkpath("folder.jpg");
                    return F.Folder.filePath("folder.jpg");
                }),
        FileRow("FileNameWithoutPermission", T::Error,
                [](BadInputTest& F) { return F.WriteFile("locked.jpg", F.GoodJpeg()); }),
        FileRow("FileNameCyrillicWithBlanks", T::Loaded,
                [](BadInputTest& F) { return F.WriteFile(Utf8("Картинки пульта/вид спереди.jpg"), F.GoodJpeg()); }),
        FileRow("FileNameCyrillicBmp", T::Loaded,
                [](BadInputTest& F) { return F.WriteFile(Utf8("схема № 1.BMP"), F.GoodBmp()); }),
        FileRow("FileNameWithBlanksAroundIt", T::Loaded,
                [](BadInputTest& F) {
                    // The blanks around a real path are trimmed. The check then expects the
                    // picture loaded from the trimmed name.
                    return QStringLiteral("  ") + F.WriteFile("around.Jpeg", F.GoodJpeg()) + QStringLiteral("  ");
                }),
        FileRow("FileNameAtTheLengthLimit", T::Loaded,  // 255 bytes, the most a file system name holds
                [](BadInputTest& F) { return F.WriteFile(Repeat("д", 125) + QStringLiteral("x.jpg"), F.GoodJpeg()); }),
        FileRow("FileNameBeyondTheLengthLimit", T::Missing,
                [](BadInputTest& F) { return F.Folder.filePath(Repeat("д", 200) + QStringLiteral(".jpg")); }),
        FileRow("PathBeyondTheLengthLimit", T::Missing,
                [](BadInputTest& F) {
                    // Twenty-five folders of 200 letters each make a path of over 5000 bytes,
                    // which must be reported as not found.
                    return F.Folder.filePath((Repeat("p", 200) + QStringLiteral("/")).repeated(25) + "x.jpg");
                }),
    };
}

std::vector<TBadInput> FileRows()
{
    using T = TExpect;
    // A BMP header that claims another size than its data holds.
    auto LyingBmp = [](BadInputTest& F, const char* FileName, qint32 Width, qint32 Height) {
        // The good 400 by 300 BMP keeps its pixel data, but its header is rewritten.
        QByteArray Bytes = F.GoodBmp();
        // These are little-endian writes into the width and height fields, at bytes 18 and 22, of
        // the header that follows the 14-byte BMP file header.
        qToLittleEndian<qint32>(Width, Bytes.data() + 18);
        qToLittleEndian<qint32>(Height, Bytes.data() + 22);
        return F.WriteFile(FileName, Bytes);
    };
    // Every row here must give an error box that names the file. Each file is empty, cut short,
    // lies about its size in the header, holds another format than its extension says, or is a
    // one-bit BMP.
    return {
        FileRow("FileEmptyJpeg", T::Error, [](BadInputTest& F) { return F.WriteFile("empty.jpg", {}); }),
        FileRow("FileEmptyBmp", T::Error, [](BadInputTest& F) { return F.WriteFile("empty.bmp", {}); }),
        FileRow("FileTruncatedJpeg", T::Error,
                [](BadInputTest& F) {
                    // Half the bytes cut the JPEG off inside its image data.
                    const QByteArray Good = F.GoodJpeg();
                    return F.WriteFile("cut.jpg", Good.left(Good.size() / 2));
                }),
        FileRow("FileTruncatedBmp", T::Error,
                [](BadInputTest& F) {
                    const QByteArray Good = F.GoodBmp();
                    return F.WriteFile("cut.bmp", Good.left(Good.size() / 2));
                }),
        FileRow("FileBmpClaimingMoreRows", T::Error,
                [=](BadInputTest& F) { return LyingBmp(F, "taller.bmp", 400, 4800); }),
        FileRow("FileBmpClaimingAHugeSize", T::Error,
                [=](BadInputTest& F) { return LyingBmp(F, "huge.bmp", 100000, 100000); }),
        FileRow("FileBmpClaimingANegativeWidth", T::Error,
                [=](BadInputTest& F) { return LyingBmp(F, "negative.bmp", -400, 300); }),
        FileRow("FileBmpClaimingNoRows", T::Error, [=](BadInputTest& F) { return LyingBmp(F, "flat.bmp", 400, 0); }),
        FileRow("FileJpegNamedBmp", T::Error, [](BadInputTest& F) { return F.WriteFile("photo.bmp", F.GoodJpeg()); }),
        FileRow("FileBmpNamedJpeg", T::Error, [](BadInputTest& F) { return F.WriteFile("drawing.jpg", F.GoodBmp()); }),
        FileRow("FilePngNamedJpeg", T::Error,
                [](BadInputTest& F) { return F.WriteFile("icon.jpg", F.Encoded("png")); }),
        FileRow("FileOneBitBmp", T::Error,
                [](BadInputTest& F) { return F.WriteFile("mono.bmp", F.Encoded("bmp", 40, 30, QImage::Format_Mono)); }),
    };
}

}  // namespace

TEST_P(BadNumberTest, IsTakenOrRefusedAndTheWindowGoesOn)
{
    const TBadInput& Row = GetParam();
    Arrange();
    if (HasFatalFailure())
        return;
    // The limits are noted after Arrange, so a refused number can be shown to have changed none of
    // them.
    const long double MaxBefore = Scope->MaxValue(), MinBefore = Scope->MinValue();
    const int TrackMinBefore = Form->trbarValue->minimum(), TrackMaxBefore = Form->trbarValue->maximum();

    Choose(Form->CbBoxSet, Row.Item);
    // Long texts are inserted in one step as a paste; shorter ones are typed key by key.
    if (Row.Text.size() > 100) {  // pasted: typing ten thousand keys costs seconds
        Form->edSet->selectAll();
        Form->edSet->insert(Row.Text);
    } else {
        Type(Form->edSet, Row.Text);
    }
    // The edit must hold the whole text before Set, so no length limit cuts it.
    ASSERT_EQ(Form->edSet->text(), Row.Text);
    Click(Form->bttSet);

    if (Row.Expect == TExpect::Accepted) {
        EXPECT_TRUE(Prompt.Messages.empty());
        // Item 0 sets the minimum; the other rows use item 3 and set the maximum.
        EXPECT_EQ(Row.Item == 0 ? Scope->MinValue() : Scope->MaxValue(), Row.Value);
        EXPECT_EQ(Form->edSet->text(), Row.Shown);
        EXPECT_EQ(Row.Item == 0 ? Form->trbarValue->minimum() : Form->trbarValue->maximum(), Row.TrackLimit);
        EXPECT_EQ(EditColour(Form->edSet), QApplication::palette().color(QPalette::Base));
    } else {
        ASSERT_EQ(Prompt.Messages.size(), 1u);
        EXPECT_EQ(Prompt.Messages[0].Kind, QStringLiteral("message"));
        EXPECT_EQ(Prompt.Messages[0].Text, NumberRefusedText);
        // A refused number tints the edit pale red and leaves the text in place for correcting.
        EXPECT_EQ(EditColour(Form->edSet), QColor(255, 200, 200));
        EXPECT_EQ(Form->edSet->text(), Row.Text);
        EXPECT_EQ(Scope->MaxValue(), MaxBefore);
        EXPECT_EQ(Scope->MinValue(), MinBefore);
        EXPECT_EQ(Form->trbarValue->minimum(), TrackMinBefore);
        EXPECT_EQ(Form->trbarValue->maximum(), TrackMaxBefore);
        EXPECT_EQ(Picture(), Before);
    }
    ExpectTheWindowGoesOn();
}

TEST_P(BadNameTest, IsTakenAsItStandsAndTheWindowGoesOn)
{
    const TBadInput& Row = GetParam();
    Arrange();
    if (HasFatalFailure())
        return;
    // A paste replaces the whole text in one change; typing fires one change per key.
    if (Row.Paste) {  // one change for the whole text, as a paste gives
        Form->edName->selectAll();
        Form->edName->insert(Row.Text);
    } else {
        Type(Form->edName, Row.Text);
    }

    EXPECT_TRUE(Prompt.Messages.empty());
    EXPECT_EQ(Form->edName->text(), Row.Text);
    EXPECT_EQ(Scope->Name(), Row.Text);
    EXPECT_TRUE(Scope->Visible());
    // The name must not move the indicator from where Create placed it.
    EXPECT_EQ(Scope->Left(), 170);
    EXPECT_EQ(Scope->Top(), 100);
    ExpectTheWindowGoesOn();
}

TEST_P(BadFileTest, IsLoadedOrRefusedAndTheWindowGoesOn)
{
    const TBadInput& Row = GetParam();
    Arrange();
    if (HasFatalFailure())
        return;
    // The dialog answers with Answer when the load button asks for a file.
    Prompt.OpenAnswers = {Answer};
    // The permission row needs the file locked at the moment of the click, so it goes through
    // LoadUnreadable.
    if (Row.Name == "FileNameWithoutPermission")
        LoadUnreadable(Answer);
    else
        Click(Form->bttLoadPicture);
    // LoadUnreadable skips when, as root, it cannot act as another user.
    if (IsSkipped())
        return;

    // The window trims the answer. Expected names and messages use the trimmed form.
    const QString Trimmed = Answer.trimmed();
    if (Row.Expect == TExpect::Loaded) {
        EXPECT_TRUE(Prompt.Messages.empty());
        // From here on, the loaded file is the picture that Free must restore.
        Loaded = Trimmed;
        // The window and its picture take the new file's size, while the indicator keeps its
        // bounds.
        EXPECT_EQ(Picture().size(), LoadedPicture(Loaded).size());
        EXPECT_EQ(Form->Image1->size(), LoadedPicture(Loaded).size());
        EXPECT_EQ(Scope->BoundsRect(), PlaceBefore);
    } else if (Row.Expect == TExpect::Silent) {
        EXPECT_TRUE(Prompt.Messages.empty());
        ExpectPictureAndIndicatorKept();
    } else {
        ASSERT_EQ(Prompt.Messages.size(), 1u);
        EXPECT_EQ(Prompt.Messages[0].Kind, QStringLiteral("error"));
        const QString& Text = Prompt.Messages[0].Text;
        // "Not found" is followed by a line break and the trimmed name. "Unsupported" is followed
        // by the extension only. Any other error only has to contain the file's name without its
        // folder.
        if (Row.Expect == TExpect::Missing)
            EXPECT_EQ(Text, MissingText + Trimmed);
        else if (Row.Expect == TExpect::Unsupported)
            EXPECT_EQ(Text, UnsupportedText + Row.Detail);
        else
            EXPECT_TRUE(Text.contains(QFileInfo(Trimmed).fileName())) << Text.toStdString();
        ExpectPictureAndIndicatorKept();
    }
    ExpectTheWindowGoesOn();
}

// Test names come from the row names, so these must be unique within a suite and made of letters
// and digits only.
const auto RowName = [](const ::testing::TestParamInfo<TBadInput>& Info) { return Info.param.Name; };
INSTANTIATE_TEST_SUITE_P(Table, BadNumberTest, ::testing::ValuesIn(NumberRows()), RowName);
INSTANTIATE_TEST_SUITE_P(Table, BadNameTest, ::testing::ValuesIn(NameRows()), RowName);
// The file-name and file tables share one suite and are told apart by their FileNames and Files
// prefixes.
INSTANTIATE_TEST_SUITE_P(FileNames, BadFileTest, ::testing::ValuesIn(FileNameRows()), RowName);
INSTANTIATE_TEST_SUITE_P(Files, BadFileTest, ::testing::ValuesIn(FileRows()), RowName);
