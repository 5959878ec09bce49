#include "live/recording/RecordingReader.h"

#include "live/payload/PayloadText.h"

#include <QFile>
#include <QHash>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

namespace {

// One CSV record from At: its fields, and At moved past its line end. False with the problem.
bool SplitRecord(std::string_view Text, std::size_t& At, std::vector<std::string>& Fields, QString& Problem)
{
    Fields.assign(1, std::string());
    bool Quoted = false;
    bool WasQuoted = false;
    while (At < Text.size()) {
        const char C = Text[At++];
        if (Quoted) {
            if (C != '"')
                Fields.back() += C;
            else if (At < Text.size() && Text[At] == '"')
                Fields.back() += Text[At++];
            else
                Quoted = false;
        } else if (C == '"' && Fields.back().empty() && !WasQuoted) {
            Quoted = WasQuoted = true;
        } else if (C == ',') {
            Fields.emplace_back();
            WasQuoted = false;
        } else if (C == '\n' || (C == '\r' && At < Text.size() && Text[At] == '\n')) {
            At += C == '\r' ? 1 : 0;
            return true;
        } else if (WasQuoted || C == '"' || C == '\r') {
            Problem = WasQuoted ? QStringLiteral("после закрывающей кавычки ожидается запятая")
                                : QStringLiteral("кавычка или возврат каретки внутри поля без кавычек");
            return false;
        } else {
            Fields.back() += C;
        }
    }
    if (Quoted) {
        Problem = QStringLiteral("кавычки не закрыты до конца файла");
        return false;
    }
    return true;
}

bool ParseTime(const std::string& Text, qint64& TimeMs)
{
    if (Text.empty() || Text.size() > 15 || Text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    std::from_chars(Text.data(), Text.data() + Text.size(), TimeMs);
    return true;
}

// The row's fields checked and converted; an empty string, or the problem.
QString ParseRow(const std::vector<std::string>& Fields, qint64 PreviousMs, TRecordingRow& Row)
{
    if (Fields.size() != 4)
        return QStringLiteral("ожидается 4 поля через запятую, а их %1").arg(Fields.size());
    if (!ParseTime(Fields[0], Row.TimeMs))
        return QStringLiteral("время «%1» — не целое число миллисекунд").arg(QString::fromStdString(Fields[0]));
    if (Row.TimeMs < PreviousMs)
        return QStringLiteral("время идёт назад: %1 после %2").arg(Row.TimeMs).arg(PreviousMs);
    if (Fields[1].empty())
        return QStringLiteral("не указан индикатор");
    const std::optional<TValueQuality> Quality = QualityFromToken(QString::fromStdString(Fields[3]));
    if (!Quality)
        return QStringLiteral("качество «%1» неизвестно (возможны good, stale, bad, offline)")
            .arg(QString::fromStdString(Fields[3]));
    Row.Quality = *Quality;
    const std::string& Value = Fields[2];
    if (Value.empty() != (Row.Quality != TValueQuality::Good))
        return Value.empty() ? QStringLiteral("при качестве good нужно значение")
                             : QStringLiteral("значение записывается только при качестве good");
    Row.Value.reset();
    if (!Value.empty()) {
        const double Number = JsonNumberLength(Value) == Value.size() ? TokenToDouble(Value) : NAN;
        if (!std::isfinite(Number))
            return QStringLiteral("значение «%1» — не конечное число с точкой").arg(QString::fromStdString(Value));
        Row.Value = Number;
    }
    return QString();
}

}  // namespace

std::optional<std::vector<TRecordingRow>> ReadRecordingBytes(const QByteArray& Bytes, const QString& FileName,
                                                             QString& Error)
{
    std::string_view Text(Bytes.constData(), std::size_t(Bytes.size()));
    auto Fail = [&](int Line, const QString& Problem) {
        Error = QStringLiteral("Запись «%1» не прочитана: строка %2 — %3.").arg(FileName).arg(Line).arg(Problem);
        return std::nullopt;
    };
    if (Text.substr(0, 3) == "\xEF\xBB\xBF")
        Text.remove_prefix(3);
    if (!IsUtf8(Text)) {
        // No byte of a multibyte character is a line feed: the lines can be checked one by one.
        int Line = 1;
        for (std::size_t At = 0; IsUtf8(Text.substr(At, Text.find('\n', At) - At)); ++Line)
            At = Text.find('\n', At) + 1;
        return Fail(Line, QStringLiteral("текст не в UTF-8"));
    }
    const std::size_t HeaderEnd = Text.find('\n');
    std::string_view Header = Text.substr(0, HeaderEnd);
    if (!Header.empty() && Header.back() == '\r')
        Header.remove_suffix(1);
    if (Header != RecordingHeader || HeaderEnd == std::string_view::npos)
        return Fail(1, QStringLiteral("ожидается заголовок «%1»").arg(QLatin1String(RecordingHeader)));
    std::vector<TRecordingRow> Rows;
    QHash<QString, QString> Ids;  // one copy of each id, however many rows name it
    std::vector<std::string> Fields;
    int Line = 2;
    for (std::size_t At = HeaderEnd + 1; At < Text.size();) {
        const std::size_t Start = At;
        QString Problem;
        TRecordingRow Row;
        if (!SplitRecord(Text, At, Fields, Problem)
            || !(Problem = ParseRow(Fields, Rows.empty() ? 0 : Rows.back().TimeMs, Row)).isEmpty())
            return Fail(Line, Problem);
        const QString Id = QString::fromStdString(Fields[1]);
        Row.Id = Ids.value(Id, Id);
        Ids.insert(Row.Id, Row.Id);
        Rows.push_back(std::move(Row));
        Line += 1 + int(std::count(Text.begin() + std::ptrdiff_t(Start), Text.begin() + std::ptrdiff_t(At) - 1, '\n'));
    }
    return Rows;
}

std::optional<std::vector<TRecordingRow>> ReadRecording(const QString& FileName, QString& Error)
{
    QFile File(FileName);
    if (!File.open(QIODevice::ReadOnly)) {
        Error = QStringLiteral("Запись «%1» не открыта: %2.").arg(FileName, File.errorString());
        return std::nullopt;
    }
    if (File.size() > RecordingMaxBytes) {
        Error =
            QStringLiteral("Запись «%1» не прочитана: файл больше %2 МБ.").arg(FileName).arg(RecordingMaxBytes >> 20);
        return std::nullopt;
    }
    const QByteArray Bytes = File.readAll();
    if (File.error() != QFileDevice::NoError) {
        Error = QStringLiteral("Запись «%1» не прочитана: %2.").arg(FileName, File.errorString());
        return std::nullopt;
    }
    return ReadRecordingBytes(Bytes, FileName, Error);
}
