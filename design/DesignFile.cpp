#include "design/DesignFile.h"

#include "codecs/AtomicFile.h"
#include "codecs/SystemReason.h"
#include "design/DesignNumbers.h"
#include "design/JsonReader.h"
#include "scopes/ScopeKinds.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr const char* ModeNames[] = {"off", "threshold", "tolerance"};

QString Shown(const QString& FileName)
{
    return QDir::toNativeSeparators(FileName);
}

TDesignError ReadError(const QString& FileName, const QString& Key, const QString& Problem)
{
    QString Message = QStringLiteral("Проект «%1» не прочитан: ").arg(Shown(FileName));
    if (!Key.isEmpty())
        Message += QStringLiteral("ключ «%1» — ").arg(Key);
    return {Key, Message + Problem + u'.'};
}

// ---- Writing --------------------------------------------------------------------------------

void AppendString(std::string& Out, const QString& Text)
{
    Out += '"';
    for (qsizetype I = 0; I < Text.size(); ++I) {
        const char16_t U = Text[I].unicode();
        char Escape[8];
        switch (U) {
        case u'"': Out += "\\\""; continue;
        case u'\\': Out += "\\\\"; continue;
        case u'\b': Out += "\\b"; continue;
        case u'\f': Out += "\\f"; continue;
        case u'\n': Out += "\\n"; continue;
        case u'\r': Out += "\\r"; continue;
        case u'\t': Out += "\\t"; continue;
        default: break;
        }
        char32_t Code = U;
        if (QChar::isHighSurrogate(U) && I + 1 < Text.size() && Text[I + 1].isLowSurrogate()) {
            Code = QChar::surrogateToUcs4(U, Text[I + 1].unicode());
            ++I;
        } else if (U < 0x20 || QChar::isSurrogate(U)) {
            // Controls and a surrogate without its partner have no UTF-8 form of their own.
            std::snprintf(Escape, sizeof Escape, "\\u%04x", unsigned(U));
            Out += Escape;
            continue;
        }
        if (Code < 0x80) {
            Out += char(Code);
        } else if (Code < 0x800) {
            Out += char(0xC0 | (Code >> 6));
            Out += char(0x80 | (Code & 0x3F));
        } else if (Code < 0x10000) {
            Out += char(0xE0 | (Code >> 12));
            Out += char(0x80 | ((Code >> 6) & 0x3F));
            Out += char(0x80 | (Code & 0x3F));
        } else {
            Out += char(0xF0 | (Code >> 18));
            Out += char(0x80 | ((Code >> 12) & 0x3F));
            Out += char(0x80 | ((Code >> 6) & 0x3F));
            Out += char(0x80 | (Code & 0x3F));
        }
    }
    Out += '"';
}

class TWriter {
public:
    std::string Out;

    void Key(int Indent, const char* Name)
    {
        if (!FFirst.empty() && !FFirst.back())
            Out += ",\n";
        if (!FFirst.empty())
            FFirst.back() = false;
        Out.append(std::size_t(Indent), ' ');
        Out += '"';
        Out += Name;
        Out += "\": ";
    }
    void Open()
    {
        Out += "{\n";
        FFirst.push_back(true);
    }
    void Close(int Indent)
    {
        FFirst.pop_back();
        Out += '\n';
        Out.append(std::size_t(Indent), ' ');
        Out += '}';
    }

private:
    std::vector<bool> FFirst;
};

const char* Bool(bool Value)
{
    return Value ? "true" : "false";
}

// ---- Reading --------------------------------------------------------------------------------

class TDesignReader {
public:
    TDesignReader(const QString& FileName, TDesignError& Error) : FFileName(FileName), FError(Error) {}

    bool Fail(const QString& Key, const QString& Problem)
    {
        FError = ReadError(FFileName, Key, Problem);
        return false;
    }

    const TJsonValue* Find(const TJsonValue& Object, const QString& Path, const char* Key)
    {
        const TJsonValue* Value = Object.Member(QString::fromLatin1(Key));
        if (!Value)
            Fail(Path + QString::fromLatin1(Key), QStringLiteral("ключ отсутствует"));
        return Value;
    }

    bool Expect(const TJsonValue& Value, const QString& Key, TJsonValue::TKind Kind, const QString& What)
    {
        if (Value.Kind == Kind)
            return true;
        return Fail(Key, QStringLiteral("ожидается %1, а записано: %2").arg(What, JsonKindName(Value.Kind)));
    }

    bool String(const TJsonValue& Object, const QString& Path, const char* Key, QString& Out)
    {
        const TJsonValue* Value = Find(Object, Path, Key);
        if (!Value || !Expect(*Value, Path + QString::fromLatin1(Key), TJsonValue::jkString, QStringLiteral("строка")))
            return false;
        Out = Value->String;
        return true;
    }

    bool Bool(const TJsonValue& Object, const QString& Path, const char* Key, bool& Out)
    {
        const TJsonValue* Value = Find(Object, Path, Key);
        if (!Value
            || !Expect(*Value, Path + QString::fromLatin1(Key), TJsonValue::jkBool, QStringLiteral("true или false")))
            return false;
        Out = Value->Bool;
        return true;
    }

    bool Integer(const TJsonValue& Object, const QString& Path, const char* Key, long long Min, long long Max,
                 long long& Out)
    {
        const QString Name = Path + QString::fromLatin1(Key);
        const TJsonValue* Value = Find(Object, Path, Key);
        if (!Value || !Expect(*Value, Name, TJsonValue::jkNumber, QStringLiteral("целое число")))
            return false;
        const std::string& Text = Value->Number;
        if (Text.find_first_of(".eE") != std::string::npos)
            return Fail(Name, QStringLiteral("ожидается целое число, а записано %1").arg(QString::fromStdString(Text)));
        long long Number = 0;
        const auto [End, Code] = std::from_chars(Text.data(), Text.data() + Text.size(), Number);
        if (Code != std::errc() || End != Text.data() + Text.size() || Number < Min || Number > Max)
            return Fail(Name, QStringLiteral("число %1 вне допустимого диапазона от %2 до %3")
                                  .arg(QString::fromStdString(Text.size() > 40 ? Text.substr(0, 40) + "..." : Text))
                                  .arg(Min)
                                  .arg(Max));
        Out = Number;
        return true;
    }

    bool Int(const TJsonValue& Object, const QString& Path, const char* Key, int& Out)
    {
        long long Number = 0;
        if (!Integer(Object, Path, Key, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), Number))
            return false;
        Out = int(Number);
        return true;
    }

    bool Real(const TJsonValue& Object, const QString& Path, const char* Key, long double& Out)
    {
        const QString Name = Path + QString::fromLatin1(Key);
        const TJsonValue* Value = Find(Object, Path, Key);
        if (!Value || !Expect(*Value, Name, TJsonValue::jkNumber, QStringLiteral("число")))
            return false;
        if (!JsonToExtended(Value->Number, Out))
            return Fail(Name, QStringLiteral("число слишком велико"));
        return true;
    }

    // One of Names, by its index.
    bool Choice(const TJsonValue& Object, const QString& Path, const char* Key, const char* const* Names, int Count,
                const QString& What, int& Out)
    {
        QString Text;
        if (!String(Object, Path, Key, Text))
            return false;
        QStringList Allowed;
        for (int I = 0; I < Count; ++I) {
            if (Text == QLatin1String(Names[I])) {
                Out = I;
                return true;
            }
            Allowed.append(u'"' + QString::fromLatin1(Names[I]) + u'"');
        }
        return Fail(Path + QString::fromLatin1(Key), QStringLiteral("%1 \"%2\" не существует (возможны %3)")
                                                         .arg(What, Text, Allowed.join(QStringLiteral(", "))));
    }

    bool OnlyKnown(const TJsonValue& Object, const QString& Path, std::initializer_list<const char*> Known)
    {
        for (const TJsonMember& Member : Object.Members) {
            bool Found = false;
            for (const char* Key : Known)
                Found = Found || Member.Key == QLatin1String(Key);
            if (!Found)
                return Fail(Path + Member.Key, QStringLiteral("неизвестный ключ"));
        }
        return true;
    }

    bool Indicator(const TJsonValue& Object, TIndicatorDesign& D)
    {
        const QString P = QStringLiteral("indicator.");
        std::vector<const char*> KindNames;
        for (const TScopeKindRow& Row : ScopeKinds())
            KindNames.push_back(Row.FileName);
        int Kind = 0, Mode = 0;
        long long Style = 0, Filter = 0;
        if (!Choice(Object, P, "kind", KindNames.data(), int(KindNames.size()), QStringLiteral("вид индикатора"), Kind)
            || !Int(Object, P, "left", D.Left) || !Int(Object, P, "top", D.Top) || !String(Object, P, "name", D.Name)
            || !String(Object, P, "units", D.Units) || !Integer(Object, P, "style", 0, 255, Style)
            || !Bool(Object, P, "compact", D.Compact) || !Bool(Object, P, "transparent", D.Transparent)
            || !Bool(Object, P, "visible", D.Visible) || !Real(Object, P, "min", D.Range.Min)
            || !Real(Object, P, "max", D.Range.Max) || !Real(Object, P, "begNeg", D.Range.BegNeg)
            || !Real(Object, P, "endNeg", D.Range.EndNeg) || !Real(Object, P, "begPos", D.Range.BegPos)
            || !Real(Object, P, "endPos", D.Range.EndPos)
            || !Choice(Object, P, "mode", ModeNames, 3, QStringLiteral("режим контроля"), Mode)
            || !Integer(Object, P, "filter", 0, DesignMaxFilter, Filter))
            return false;
        if (!OnlyKnown(Object, P,
                       {"kind", "left", "top", "name", "units", "style", "compact", "transparent", "visible", "min",
                        "max", "begNeg", "endNeg", "begPos", "endPos", "mode", "filter"}))
            return false;
        D.Kind = ScopeKinds()[std::size_t(Kind)].Kind;
        D.Style = std::uint8_t(Style);
        D.Mode = TValueControl(Mode);
        D.Filter = int(Filter);
        return true;
    }

    bool Design(const TJsonValue& Root, TScopeDesign& Design)
    {
        if (Root.Kind != TJsonValue::jkObject)
            return Fail({}, QStringLiteral("это не проект ScopeBench: ожидается объект JSON, а записано: %1")
                                .arg(JsonKindName(Root.Kind)));
        const TJsonValue* Format = Root.Member(QStringLiteral("format"));
        if (!Format)
            return Fail(QStringLiteral("format"), QStringLiteral("ключ отсутствует, это не проект ScopeBench"));
        if (Format->Kind != TJsonValue::jkString || Format->String != QLatin1String(DesignFormat))
            return Fail(QStringLiteral("format"),
                        QStringLiteral("неизвестный формат, ожидается \"%1\"").arg(QLatin1String(DesignFormat)));
        long long Version = 0;
        if (!Integer(Root, {}, "version", std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), Version))
            return false;
        if (Version > DesignVersion)
            return Fail(
                QStringLiteral("version"),
                QStringLiteral("версия %1 новее той, что понимает программа (%2)").arg(Version).arg(DesignVersion));
        if (Version < 1)
            return Fail(QStringLiteral("version"), QStringLiteral("неизвестная версия %1").arg(Version));
        if (!OnlyKnown(Root, {}, {"format", "version", "picture", "indicator"}))
            return false;
        if (!String(Root, {}, "picture", Design.Picture))
            return false;
        Design.Indicator.reset();
        if (const TJsonValue* Object = Root.Member(QStringLiteral("indicator"))) {
            if (!Expect(*Object, QStringLiteral("indicator"), TJsonValue::jkObject, QStringLiteral("объект")))
                return false;
            TIndicatorDesign Indicator;
            if (!this->Indicator(*Object, Indicator))
                return false;
            Design.Indicator = Indicator;
        }
        return true;
    }

private:
    QString FFileName;
    TDesignError& FError;
};

}  // namespace

QString ScopeKindName(TScopeKind Kind)
{
    const TScopeKindRow* Row = FindScopeKind(Kind);
    return Row ? QString::fromLatin1(Row->FileName) : QString();
}

QString ControlModeName(TValueControl Mode)
{
    return Mode <= vcTolerance ? QString::fromLatin1(ModeNames[Mode]) : QString();
}

std::optional<QByteArray> DesignToBytes(const TScopeDesign& Design, const QString& FileName, TDesignError& Error)
{
    const auto Refuse = [&](const QString& Key, const QString& Problem) {
        Error = {Key, QStringLiteral("Проект «%1» не сохранён: ключ «%2» — %3.").arg(Shown(FileName), Key, Problem)};
        return std::nullopt;
    };
    TWriter W;
    W.Open();
    W.Key(2, "format");
    W.Out += '"';
    W.Out += DesignFormat;
    W.Out += '"';
    W.Key(2, "version");
    W.Out += std::to_string(DesignVersion);
    W.Key(2, "picture");
    AppendString(W.Out, Design.Picture);
    if (const auto& D = Design.Indicator) {
        if (!FindScopeKind(D->Kind))
            return Refuse(QStringLiteral("indicator.kind"), QStringLiteral("неизвестный вид индикатора"));
        if (D->Mode > vcTolerance)
            return Refuse(QStringLiteral("indicator.mode"), QStringLiteral("неизвестный режим контроля"));
        if (D->Filter < 0 || D->Filter > DesignMaxFilter)
            return Refuse(QStringLiteral("indicator.filter"),
                          QStringLiteral("длина фильтра вне диапазона от 0 до %1").arg(DesignMaxFilter));
        W.Key(2, "indicator");
        W.Open();
        W.Key(4, "kind");
        AppendString(W.Out, ScopeKindName(D->Kind));
        W.Key(4, "left");
        W.Out += std::to_string(D->Left);
        W.Key(4, "top");
        W.Out += std::to_string(D->Top);
        W.Key(4, "name");
        AppendString(W.Out, D->Name);
        W.Key(4, "units");
        AppendString(W.Out, D->Units);
        W.Key(4, "style");
        W.Out += std::to_string(D->Style);
        W.Key(4, "compact");
        W.Out += Bool(D->Compact);
        W.Key(4, "transparent");
        W.Out += Bool(D->Transparent);
        W.Key(4, "visible");
        W.Out += Bool(D->Visible);
        const std::pair<const char*, long double> Reals[] = {{"min", D->Range.Min},       {"max", D->Range.Max},
                                                             {"begNeg", D->Range.BegNeg}, {"endNeg", D->Range.EndNeg},
                                                             {"begPos", D->Range.BegPos}, {"endPos", D->Range.EndPos}};
        for (const auto& [Key, Value] : Reals) {
            if (!std::isfinite(Value))
                return Refuse(QStringLiteral("indicator.") + QLatin1String(Key),
                              QStringLiteral("значение %1 не записывается числом JSON")
                                  .arg(std::isnan(Value) ? QStringLiteral("NAN")
                                       : Value > 0       ? QStringLiteral("INF")
                                                         : QStringLiteral("-INF")));
            W.Key(4, Key);
            W.Out += ExtendedToJson(Value);
        }
        W.Key(4, "mode");
        AppendString(W.Out, ControlModeName(D->Mode));
        W.Key(4, "filter");
        W.Out += std::to_string(D->Filter);
        W.Close(2);
    }
    W.Close(0);
    W.Out += '\n';
    return QByteArray(W.Out.data(), qsizetype(W.Out.size()));
}

std::optional<TScopeDesign> DesignFromBytes(const QByteArray& Bytes, const QString& FileName, TDesignError& Error)
{
    if (std::size_t(Bytes.size()) > DesignMaxFileSize) {
        Error =
            ReadError(FileName, {}, QStringLiteral("файл больше %1 МБ, это не проект").arg(DesignMaxFileSize >> 20));
        return std::nullopt;
    }
    TJsonValue Root;
    TJsonSyntaxError Syntax;
    if (!ParseJson(Bytes.constData(), std::size_t(Bytes.size()), Root, Syntax)) {
        Error = ReadError(FileName, Syntax.Key,
                          QStringLiteral("ошибка JSON в строке %1, столбце %2: %3")
                              .arg(Syntax.Line)
                              .arg(Syntax.Column)
                              .arg(Syntax.Problem));
        return std::nullopt;
    }
    TScopeDesign Design;
    if (!TDesignReader(FileName, Error).Design(Root, Design))
        return std::nullopt;
    return Design;
}

QString RelativePicturePath(const QString& DesignFile, const QString& PicturePath)
{
    if (PicturePath.isEmpty())
        return {};
    const QDir Folder = QFileInfo(DesignFile).absoluteDir();
    const QString Relative = Folder.relativeFilePath(QFileInfo(PicturePath).absoluteFilePath());
    return QDir::fromNativeSeparators(Relative);
}

QString ResolvePicturePath(const QString& DesignFile, const QString& StoredPath)
{
    if (StoredPath.isEmpty())
        return {};
    if (QDir::isAbsolutePath(StoredPath))
        return QDir::cleanPath(StoredPath);
    return QDir::cleanPath(QFileInfo(DesignFile).absoluteDir().absoluteFilePath(StoredPath));
}

bool SaveDesign(const TScopeDesign& Design, const QString& FileName, TDesignError& Error)
{
    TScopeDesign Stored = Design;
    Stored.Picture = RelativePicturePath(FileName, Design.Picture);
    const std::optional<QByteArray> Bytes = DesignToBytes(Stored, FileName, Error);
    if (!Bytes)
        return false;
    TAtomicFile File(FileName);
    if (!File.Open() || !File.Write(*Bytes) || !File.Commit()) {
        Error = {{},
                 QStringLiteral("Проект «%1» не сохранён: файл не записывается (%2).")
                     .arg(Shown(FileName), File.ErrorString())};
        return false;
    }
    return true;
}

std::optional<TScopeDesign> LoadDesign(const QString& FileName, TDesignError& Error)
{
    QFile File(FileName);
    if (QFileInfo(FileName).isDir() || !File.open(QIODevice::ReadOnly)) {
        Error = ReadError(FileName, {},
                          QStringLiteral("файл не открывается (%1)")
                              .arg(QFileInfo(FileName).isDir() ? QStringLiteral("это папка") : DeviceErrorText(File)));
        return std::nullopt;
    }
    // One byte more than allowed tells a file too large from one just large enough.
    const QByteArray Bytes = File.read(qint64(DesignMaxFileSize) + 1);
    if (File.error() != QFileDevice::NoError) {
        Error = ReadError(FileName, {}, QStringLiteral("файл не читается (%1)").arg(DeviceErrorText(File)));
        return std::nullopt;
    }
    std::optional<TScopeDesign> Design = DesignFromBytes(Bytes, FileName, Error);
    if (Design)
        Design->Picture = ResolvePicturePath(FileName, Design->Picture);
    return Design;
}
