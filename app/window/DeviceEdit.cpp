/*
 * Turns a device list into editable text rows and back, and parses the run's device addresses.
 * ReadRow trims a row, reads its four integers through a table of pointers to members and checks
 * the device with DeviceProblem, naming the field and the 1-based row in any message.
 * DevicesFromTexts reads every row and refuses duplicate ids. It maps each row's OldId to its new
 * id to retarget Modbus sources. It refuses to drop any device still read by an indicator, and
 * writes Edit only on success. DeviceUrlsFromText reads "id=url" lines into a hash the same way.
 */
#include "app/window/DeviceEdit.h"

#include "graphics/TrimBlanks.h"

#include <QStringList>

#include <algorithm>
#include <limits>

namespace {

// One entry per integer column, so a single loop reads, stores and names all four fields.
struct TIntField {
    const char* Key;  // as the file and DeviceProblem name it
    const char* Shown;
    QString TDeviceTexts::*Text;
    int TDeviceDesign::*Value;
};

constexpr TIntField IntFields[] = {{"unit", "Unit", &TDeviceTexts::Unit, &TDeviceDesign::Unit},
                                   {"period", "Период, мс", &TDeviceTexts::Period, &TDeviceDesign::Period},
                                   {"timeout", "Тайм-аут, мс", &TDeviceTexts::Timeout, &TDeviceDesign::Timeout},
                                   {"gap", "Зазор", &TDeviceTexts::Gap, &TDeviceDesign::Gap}};

// Turns a DeviceProblem key into its column heading; an unknown key is shown as it is.
QString Shown(const QString& Key)
{
    if (Key == u"id")
        return QStringLiteral("Id");
    if (Key == u"url")
        return QStringLiteral("Адрес");
    for (const TIntField& F : IntFields)
        if (Key == QLatin1String(F.Key))
            return QString::fromUtf8(F.Shown);
    return Key;
}

QString Problem(int Row, const QString& Id, const QString& Field, const QString& What)
{
    // The id is cut to 70 characters, and the row is shown counting from 1.
    return QStringLiteral("Устройство «%1» (строка %2), поле «%3»: %4.").arg(Id.left(70)).arg(Row + 1).arg(Field, What);
}

// One row into D; false with the message of what the file would refuse.
bool ReadRow(int Row, const TDeviceTexts& T, TDeviceDesign& D, QString& Error)
{
    D.Id = TrimBlanks(T.Id);
    D.Url = TrimBlanks(T.Url);
    for (const TIntField& F : IntFields) {
        const QString Text = TrimBlanks(T.*F.Text);
        bool Ok = false;
        // Base 10. Empty text or any non-digit fails and is reported with the text as typed.
        const qlonglong N = Text.toLongLong(&Ok, 10);
        if (!Ok) {
            Error = Problem(Row, D.Id, QString::fromUtf8(F.Shown), QStringLiteral("«%1» — не целое число").arg(Text));
            return false;
        }
        // Out of int, the range's own message still tells the number as typed.
        D.*F.Value = N < 0 ? -1 : int(std::min<qlonglong>(N, std::numeric_limits<int>::max()));
        if (qlonglong(D.*F.Value) != N && DeviceProblem(D).Key == QLatin1String(F.Key)) {
            Error = Problem(Row, D.Id, QString::fromUtf8(F.Shown),
                            DeviceProblem(D).Problem.replace(QString::number(D.*F.Value), Text));
            return false;
        }
    }
    // The whole device is checked once all four numbers are in, which catches problems in the id
    // or address too.
    if (const TModbusProblem P = DeviceProblem(D); !P.Key.isEmpty()) {
        Error = Problem(Row, D.Id, Shown(P.Key), P.Problem);
        return false;
    }
    return true;
}

}  // namespace

// OldId starts equal to Id, so a row left unedited maps to itself in the rename table.
std::vector<TDeviceTexts> DeviceTexts(const std::vector<TDeviceDesign>& Devices)
{
    std::vector<TDeviceTexts> Rows;
    for (const TDeviceDesign& D : Devices)
        Rows.push_back({D.Id, D.Id, D.Url, QString::number(D.Unit), QString::number(D.Period),
                        QString::number(D.Timeout), QString::number(D.Gap)});
    return Rows;
}

bool DevicesFromTexts(const std::vector<TDeviceTexts>& Rows, const std::vector<TIndicatorDesign>& Indicators,
                      TDeviceEdit& Edit, QString& Error)
{
    // Built apart from Edit, so a refusal leaves the caller's edit untouched.
    TDeviceEdit Out;
    QHash<QString, QString> Renamed;  // old id -> new
    for (std::size_t Row = 0; Row < Rows.size(); ++Row) {
        TDeviceDesign D;
        if (!ReadRow(int(Row), Rows[Row], D, Error))
            return false;
        // Each row is compared with the rows before it, and the message names the earlier one,
        // counting from 1.
        for (std::size_t Other = 0; Other < Out.Devices.size(); ++Other)
            if (Out.Devices[Other].Id == D.Id) {
                Error = Problem(int(Row), D.Id, QStringLiteral("Id"),
                                QStringLiteral("такой id уже у устройства в строке %1").arg(Other + 1));
                return false;
            }
        // A row with an empty OldId is a new device and renames nothing.
        if (!Rows[Row].OldId.isEmpty())
            Renamed.insert(Rows[Row].OldId, D.Id);
        Out.Devices.push_back(std::move(D));
    }
    // Each source follows its device's new id; a device gone may not leave a source behind.
    QHash<QString, QStringList> Orphans;
    QStringList Gone;
    for (const TIndicatorDesign& I : Indicators) {
        if (!I.Source || I.Source->Kind != TSourceProtocol::Modbus)
            continue;
        const QString& Old = I.Source->Modbus.Device;
        // An id that is not in the rename table stays as it is.
        const QString New = Renamed.value(Old, Old);
        const bool Kept =
            std::any_of(Out.Devices.begin(), Out.Devices.end(), [&](const TDeviceDesign& D) { return D.Id == New; });
        // A source is orphaned only when no row came from its device and no device has that id
        // now.
        if (!Renamed.contains(Old) && !Kept) {
            // Gone keeps the order in which devices were first found, and Orphans lists their
            // indicators.
            if (!Orphans.contains(Old))
                Gone << Old;
            Orphans[Old] << QStringLiteral("«%1»").arg(I.Id);
            continue;
        }
        // Only sources whose device id changed are put into Out.Sources.
        if (New != Old) {
            TSourceDesign S = *I.Source;
            S.Modbus.Device = New;
            Out.Sources.emplace_back(I.Id, S);
        }
    }
    if (!Gone.isEmpty()) {
        QStringList Said;
        for (const QString& Id : Gone)
            Said << QStringLiteral("«%1» читают индикаторы %2").arg(Id, Orphans[Id].join(QStringLiteral(", ")));
        Error = QStringLiteral("Устройства не изменены: нельзя удалить устройство, пока его читают индикаторы (%1). "
                               "Сначала дайте этим индикаторам другой источник.")
                    .arg(Said.join(QStringLiteral("; ")));
        return false;
    }
    Edit = std::move(Out);
    return true;
}

bool DeviceUrlsFromText(const QString& Text, QHash<QString, QString>& Urls, QString& Error)
{
    QHash<QString, QString> Out;
    const QStringList Lines = Text.split(u'\n');
    for (int N = 0; N < Lines.size(); ++N) {
        const QString Line = TrimBlanks(Lines[N]);
        if (Line.isEmpty())
            continue;
        // Without '=' this is -1, so Line.left(-1) is the whole line; Equals <= 0 refuses both a
        // missing '=' and an empty id.
        const qsizetype Equals = Line.indexOf(u'=');
        const QString Id = TrimBlanks(Line.left(Equals));
        const QString Url = TrimBlanks(Line.mid(Equals + 1));
        const auto Refuse = [&](const QString& What) {
            Error =
                QStringLiteral("Поле «Адреса устройств», строка %1 («%2»): %3.").arg(N + 1).arg(Line.left(200), What);
            return false;
        };
        if (Equals <= 0 || !IsIndicatorId(Id))
            return Refuse(QStringLiteral("ожидается id=адрес, например plc1=modbus+tcp://127.0.0.1:1502"));
        // Each id may have one address; the second line naming it is refused.
        if (Out.contains(Id))
            return Refuse(QStringLiteral("адрес устройства «%1» уже задан выше").arg(Id));
        QString Why;
        if (!ParseModbusUrl(Url, Why))
            return Refuse(Why);
        Out.insert(Id, Url);
    }
    // Urls is replaced only when every line parses; blank text gives an empty hash.
    Urls = std::move(Out);
    return true;
}
