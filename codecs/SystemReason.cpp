/*
 * Turns failure reasons from errno codes, Qt's error strings, Qt's image reader and writer, and
 * exceptions into Russian text. SystemReasonText first tries Qt's fixed phrases, then compares the
 * text with qt_error_string for each code up to LastSystemCode. If nothing matches, it passes the
 * text on unchanged when it has no Latin letters, and otherwise wraps it after a Russian prefix.
 * Matched codes, out-of-memory and system_error all meet in SystemErrorText's errno table.
 */
#include "codecs/SystemReason.h"

#include "codecs/CodecError.h"

#include <QImageReader>
#include <QImageWriter>
#include <QIODevice>
#include <QRegularExpression>

#include <cerrno>
#include <new>
#include <optional>
#include <system_error>

namespace {

// One row of the errno table; lookup returns the first row with a matching code.
struct TSystemError {
    int Code;
    const char* Text;
};

// The codes a file operation can end with.
constexpr TSystemError SystemErrors[] = {
    {EPERM, "операция не разрешена"},
    {ENOENT, "нет такого файла или папки"},
    {EINTR, "операция прервана"},
    {EIO, "ошибка ввода-вывода"},
    {ENXIO, "нет такого устройства"},
    {EBADF, "файл не открыт"},
    {EAGAIN, "ресурс временно недоступен"},
    {ENOMEM, "недостаточно памяти"},
    {EACCES, "нет доступа"},
    {EBUSY, "устройство или файл заняты"},
    {EEXIST, "файл уже существует"},
    {EXDEV, "файл на другом диске"},
    {ENODEV, "нет такого устройства"},
    {ENOTDIR, "часть пути не является папкой"},
    {EISDIR, "это папка"},
    {EINVAL, "недопустимое действие с файлом"},
    {ENFILE, "в системе открыто слишком много файлов"},
    {EMFILE, "открыто слишком много файлов"},
    {ETXTBSY, "файл занят"},
    {EFBIG, "файл слишком велик"},
    {ENOSPC, "нет места на диске"},
    {ESPIPE, "файл не допускает перехода к позиции"},
    {EROFS, "диск доступен только для чтения"},
    {EMLINK, "слишком много ссылок"},
    {EPIPE, "канал закрыт"},
    {ENAMETOOLONG, "слишком длинное имя файла"},
    {ENOTEMPTY, "папка не пуста"},
    {ELOOP, "слишком много символических ссылок в пути"},
    {EOVERFLOW, "файл слишком велик"},
    {ENOTSUP, "действие не поддерживается"},
    {ETIMEDOUT, "время ожидания истекло"},
    {ESTALE, "файл на сетевом диске больше недоступен"},
    {EDQUOT, "превышена дисковая квота"},
};

// The largest errno code Qt's texts are compared with; Linux stops well below it.
constexpr int LastSystemCode = 200;

// This is the test for text already in the user's language: with no a–z or A–Z letter, the text is
// shown unchanged.
bool HasLatinLetters(const QString& Text)
{
    for (const QChar C : Text)
        if ((C >= QLatin1Char('a') && C <= QLatin1Char('z')) || (C >= QLatin1Char('A') && C <= QLatin1Char('Z')))
            return true;
    return false;
}

// Qt's own texts that no errno code words.
std::optional<QString> QtOwnText(const QString& QtReason)
{
    // Static, so each pattern is compiled once, on the first call.
    static const QRegularExpression NotWritable(QStringLiteral("^Existing file .* is not writable$"));
    if (QtReason == QLatin1String("file to open is a directory"))
        return SystemErrorText(EISDIR);
    if (NotWritable.match(QtReason).hasMatch())
        return QStringLiteral("нет права на запись в файл");
    // The bare "Unknown error" is handled here, before the pattern below, which needs a number
    // after those words.
    if (QtReason.isEmpty() || QtReason == QLatin1String("Unknown error"))
        return QStringLiteral("неизвестная ошибка");
    if (QtReason == QLatin1String("Writing canceled by application"))
        return QStringLiteral("запись отменена");
    if (QtReason.startsWith(QLatin1String("No file engine available")))
        return QStringLiteral("файл не открыт");
    // The C library's words for a code it has no text for.
    static const QRegularExpression Unknown(QStringLiteral("^Unknown error (-?\\d+)$"));
    if (const QRegularExpressionMatch M = Unknown.match(QtReason); M.hasMatch())
        return SystemErrorText(M.captured(1).toInt());
    return std::nullopt;
}

}  // namespace

QString SystemErrorText(int Code)
{
    for (const TSystemError& E : SystemErrors)
        if (E.Code == Code)
            return QString::fromUtf8(E.Text);
    return QStringLiteral("системная ошибка %1").arg(Code);
}

QString SystemReasonText(const QString& QtReason)
{
    if (const std::optional<QString> Own = QtOwnText(QtReason))
        return *Own;
    // Qt words an errno code as the C library does, in the program's language at the time: the
    // same call now gives the same words.
    for (int Code = 1; Code <= LastSystemCode; ++Code)
        if (qt_error_string(Code) == QtReason)
            return SystemErrorText(Code);
    if (!HasLatinLetters(QtReason))
        return QtReason;
    return QStringLiteral("системная ошибка (%1)").arg(QtReason);
}

QString DeviceErrorText(const QIODevice& Device)
{
    return SystemReasonText(Device.errorString());
}

QString ImageReaderErrorText(const QImageReader& Reader)
{
    switch (Reader.error()) {
    case QImageReader::FileNotFoundError: return SystemErrorText(ENOENT);
    case QImageReader::DeviceError: return QStringLiteral("файл не читается");
    case QImageReader::UnsupportedFormatError: return QStringLiteral("формат не поддерживается");
    case QImageReader::InvalidDataError: return QStringLiteral("данные изображения недопустимы");
    // UnknownError, and any value the switch does not list, end at the generic reader text below.
    case QImageReader::UnknownError: break;
    }
    return QStringLiteral("неизвестная ошибка чтения изображения");
}

QString ImageWriterErrorText(const QImageWriter& Writer)
{
    switch (Writer.error()) {
    case QImageWriter::DeviceError: return QStringLiteral("файл не записывается");
    case QImageWriter::UnsupportedFormatError: return QStringLiteral("формат не поддерживается");
    case QImageWriter::InvalidImageError: return QStringLiteral("изображение пусто");
    case QImageWriter::UnknownError: break;
    }
    return QStringLiteral("неизвестная ошибка записи изображения");
}

QString ExceptionText(const std::exception& Error)
{
    // The tests run in order: the program's own messages are taken as they are, then bad_alloc,
    // then system_error.
    if (const auto* Own = dynamic_cast<const EPictureFileError*>(&Error))
        return Own->Message();
    if (dynamic_cast<const std::bad_alloc*>(&Error))
        return SystemErrorText(ENOMEM);
    if (const auto* System = dynamic_cast<const std::system_error*>(&Error)) {
        // Only the generic and system categories are read as errno codes; any other category falls
        // through to what().
        if (System->code().category() == std::generic_category() || System->code().category() == std::system_category())
            return SystemErrorText(System->code().value());
    }
    // what() is read as UTF-8, and a message with no Latin letters is returned unchanged.
    const QString What = QString::fromUtf8(Error.what());
    if (!HasLatinLetters(What))
        return What;
    return QStringLiteral("внутренняя ошибка программы (%1)").arg(What);
}
