// The reasons a failed file or a refused picture gives the user: Russian words of our own for the
// system's and libjpeg's English ones, the numbers kept.

#include "codecs/AtomicFile.h"
#include "codecs/CodecError.h"
#include "codecs/JpegMessages.h"
#include "codecs/SystemReason.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <new>
#include <ostream>
#include <stdexcept>
#include <system_error>

#include <jpeglib.h>

#include <jerror.h>

// Failures show the texts, not their UTF-16 units.
static void PrintTo(const QString& Text, std::ostream* Out)
{
    *Out << Text.toStdString();
}

namespace {

// Latin letters left once hex numbers (0x6e) are taken out: English that reached the user.
QString LatinLeft(const QString& Text)
{
    // Hex numbers go first so that the x and a-to-f letters of a value like 0x6e are not counted
    // as English; then every character but A-Z and a-z is dropped, so "байт 0x6e ok" gives "ok".
    QString Rest = Text;
    Rest.remove(QRegularExpression(QStringLiteral("0x[0-9a-f]+")));
    Rest.remove(QRegularExpression(QStringLiteral("[^A-Za-z]")));
    return Rest;
}

// Each system code must give the same Russian text whether it is passed as a number to
// SystemErrorText or as Qt's English text to SystemReasonText. A code with no text of its own,
// such as 9999, gives a generic text that keeps the number.
TEST(SystemReasonTest, SystemCodesAsQtWordsThemBecomeOurRussianWords)
{
    struct Case {
        int Code;
        const char* Expected;
    };
    const Case Cases[] = {
        {ENOENT, "нет такого файла или папки"},
        {EACCES, "нет доступа"},
        {ENOSPC, "нет места на диске"},
        {EROFS, "диск доступен только для чтения"},
        {EISDIR, "это папка"},
        {ENOTDIR, "часть пути не является папкой"},
        {EMFILE, "открыто слишком много файлов"},
        {EIO, "ошибка ввода-вывода"},
        {EFBIG, "файл слишком велик"},
        {EDQUOT, "превышена дисковая квота"},
        {9999, "системная ошибка 9999"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Code);
        EXPECT_EQ(SystemErrorText(C.Code), QString::fromUtf8(C.Expected));
        // Qt's text for the code is what QFile::errorString() gives.
        EXPECT_EQ(SystemReasonText(qt_error_string(C.Code)), QString::fromUtf8(C.Expected));
    }
}

// Each of the codes 1 to 133 is turned from Qt's text, and none may leave Latin letters or come
// out empty.
TEST(SystemReasonTest, NoSystemCodeLeavesEnglishBehind)
{
    for (int Code = 1; Code < 134; ++Code) {
        const QString Text = SystemReasonText(qt_error_string(Code));
        EXPECT_EQ(LatinLeft(Text), QString()) << Code << ": " << Text.toStdString();
        EXPECT_FALSE(Text.isEmpty()) << Code;
    }
}

// Texts that are not system codes: Qt's own phrases; the empty text, which reads as unknown;
// English that nothing maps, which is kept in parentheses after a generic Russian text; and text
// already in Russian, which passes through unchanged.
TEST(SystemReasonTest, QtsOwnTextsAndStrangersAreWordedToo)
{
    struct Case {
        const char* Qt;
        const char* Expected;
    };
    const Case Cases[] = {
        {"file to open is a directory", "это папка"},
        {"Existing file /tmp/x.jpg is not writable", "нет права на запись в файл"},
        {"Unknown error", "неизвестная ошибка"},
        {"", "неизвестная ошибка"},
        // Words of nobody we know stay as the detail, after ours.
        {"Disk melted", "системная ошибка (Disk melted)"},
        {"уже по-русски", "уже по-русски"},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(SystemReasonText(QString::fromUtf8(C.Qt)), QString::fromUtf8(C.Expected)) << C.Qt;
}

// Real failures: opening a missing file, opening a folder as a file, opening a TAtomicFile whose
// folder does not exist, and CanReplaceFile, which returns false and puts its reason in Why.
TEST(SystemReasonTest, RealFailuresOfFilesAreTold)
{
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    QFile Missing(Dir.filePath(QStringLiteral("missing.jpg")));
    ASSERT_FALSE(Missing.open(QIODevice::ReadOnly));
    EXPECT_EQ(DeviceErrorText(Missing), QString::fromUtf8("нет такого файла или папки"));

    QFile Folder(Dir.path());
    ASSERT_FALSE(Folder.open(QIODevice::ReadOnly));
    EXPECT_EQ(DeviceErrorText(Folder), QString::fromUtf8("это папка"));

    TAtomicFile Nowhere(Dir.filePath(QStringLiteral("no/such/folder/x.jpg")));
    ASSERT_FALSE(Nowhere.Open());
    EXPECT_EQ(Nowhere.ErrorString(), QString::fromUtf8("нет такого файла или папки"));
    QString Why;
    EXPECT_FALSE(CanReplaceFile(Dir.filePath(QStringLiteral("no/x.bmp")), Why));
    EXPECT_EQ(Why, QString::fromUtf8("нет такого файла или папки"));
}

// ExceptionText by exception type. bad_alloc and system_error get Russian words by kind and code,
// and an EPictureFileError message is kept whole. A runtime_error text is kept if it is Russian
// and otherwise wrapped as an internal error with the English in parentheses.
TEST(SystemReasonTest, ExceptionsReachTheUserInRussian)
{
    struct Case {
        std::exception_ptr Error;
        const char* Expected;
    };
    const Case Cases[] = {
        {std::make_exception_ptr(std::bad_alloc()), "недостаточно памяти"},
        {std::make_exception_ptr(std::system_error(ENOSPC, std::generic_category())), "нет места на диске"},
        {std::make_exception_ptr(EPictureFileError(QString::fromUtf8("a.jpg: файл пуст"))), "a.jpg: файл пуст"},
        {std::make_exception_ptr(std::runtime_error("по-русски")), "по-русски"},
        {std::make_exception_ptr(std::runtime_error("plain failure")), "внутренняя ошибка программы (plain failure)"},
    };
    for (const Case& C : Cases) {
        // Rethrowing and catching by reference to std::exception hands ExceptionText the object
        // with its real dynamic type.
        try {
            std::rethrow_exception(C.Error);
        } catch (const std::exception& Error) {
            EXPECT_EQ(ExceptionText(Error), QString::fromUtf8(C.Expected)) << Error.what();
        }
    }
}

// Parms plays libjpeg's msg_parm.i, eight ints. Each text must keep the numbers in place, hex ones
// in 0x form, so JERR_NO_SOI with 0x6e and 0x6f names both bytes.
TEST(JpegMessageTest, CodesBecomeRussianWithTheirNumbersKept)
{
    struct Case {
        int Code;
        std::array<int, 8> Parms;
        const char* Expected;
    };
    const Case Cases[] = {
        {JERR_NO_SOI, {0x6e, 0x6f}, "файл начинается с байтов 0x6e 0x6f, а не с метки начала изображения"},
        {JWRN_EXTRANEOUS_DATA, {12, 0xd9}, "12 лишних байтов перед меткой 0xd9"},
        {JERR_BAD_PRECISION, {12}, "неподдерживаемая точность данных: 12 бит"},
        {JERR_BAD_PROGRESSION,
         {1, 63, 0, 2},
         "неверные параметры прогрессивного скана: коэффициенты с 1 по 63, биты 0 и 2"},
        {JERR_SOF_UNSUPPORTED, {0xc3}, "неподдерживаемый способ сжатия (метка кадра 0xc3)"},
        {JERR_INPUT_EMPTY, {}, "файл пуст"},
        {JWRN_MUST_RESYNC, {0xd9, 3}, "метка 0xd9 вместо метки перезапуска 3"},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(JpegMessageText(C.Code, C.Parms.data()), QString::fromUtf8(C.Expected)) << C.Code;
    // Misuse of the library: its number, for whoever reads the report.
    const int State[8] = {201};
    EXPECT_EQ(JpegMessageText(JERR_BAD_STATE, State),
              QString::fromUtf8("внутренняя ошибка библиотеки сжатия (сообщение %1)").arg(JERR_BAD_STATE));
}

TEST(JpegMessageTest, NoCodeLeavesEnglishBehind)
{
    // The same eight parameters go with every code below JMSG_LASTMSGCODE; the first two come out
    // in hex, which LatinLeft drops.
    const int Parms[8] = {0x6e, 0x6f, 3, 4, 5, 6, 7, 8};
    for (int Code = 0; Code < JMSG_LASTMSGCODE; ++Code) {
        const QString Text = JpegMessageText(Code, Parms);
        EXPECT_EQ(LatinLeft(Text), QString()) << Code << ": " << Text.toStdString();
    }
}

}  // namespace
