/*
 * Runs the history tool: it parses the arguments, opens the store, and then either checks it or,
 * after choosing a panel, writes its journal or its values and quality changes to Out. Output is
 * gathered in a buffer that is written out each time it reaches FlushAt bytes and again at the
 * end. Any failure returns Failed and puts the message on Err.
 */
#include "historytool/HistoryTool.h"

#include "history/HistoryOpen.h"
#include "historytool/HistoryToolOptions.h"
#include "historytool/JournalCsv.h"
#include "live/recording/RecordingFormat.h"

#include <QDateTime>

#include <string>

namespace {

// The exit code for every failure; success returns 0.
constexpr int Failed = 2;
// 65536 bytes are gathered before each write.
constexpr std::size_t FlushAt = 1 << 16;

// The panel whose rows are read: the one asked for, or the only one the store holds.
bool ChoosePanel(THistoryStore& Store, const THistoryToolOptions& O, QString& Panel, QString& Error)
{
    QStringList Names;
    if (!Store.Panels(Names, Error))
        return false;
    if (!O.PanelName.isEmpty()) {
        Panel = O.PanelName;
        if (Names.contains(Panel))
            return true;
        Error = QStringLiteral("В хранилище «%1» нет панели «%2»; есть: %3.")
                    .arg(Store.Name(), Panel, Names.isEmpty() ? QStringLiteral("ни одной") : Names.join(u", "));
        return false;
    }
    if (Names.size() > 1) {
        Error = QStringLiteral("В хранилище «%1» несколько панелей (%2): выберите одну параметром --panel-name.")
                    .arg(Store.Name(), Names.join(u", "));
        return false;
    }
    // With no panel at all this yields an empty name, which the store's queries take to mean every
    // panel.
    Panel = Names.value(0);
    return true;
}

bool Put(std::FILE* Out, std::string& Buffer)
{
    // The buffer is cleared even after a failed write; the caller stops on the result.
    const bool Ok = std::fwrite(Buffer.data(), 1, Buffer.size(), Out) == Buffer.size();
    Buffer.clear();
    return Ok;
}

THistoryQuery QueryOf(const THistoryToolOptions& O, const QString& Panel)
{
    THistoryQuery Q;
    Q.Panel = Panel;
    Q.Ids = O.Ids;
    if (O.FromMs)
        Q.FromMs = *O.FromMs;
    if (O.ToMs)
        Q.ToMs = *O.ToMs;
    return Q;
}

bool Export(THistoryStore& Store, const THistoryToolOptions& O, const QString& Panel, std::FILE* Out, QString& Error)
{
    std::string Buffer = std::string(RecordingHeader) + '\n';
    // Times are written relative to Base, which is the requested start or else the first row's
    // time. Example: with no start given, rows at 5000 and 5250 are written as 0 and 250.
    std::optional<qint64> Base = O.FromMs;
    bool Written = true;
    const bool Read = Store.ReadRows(
        QueryOf(O, Panel),
        [&](const THistoryRow& R) {
            if (!Base)
                Base = R.TimeMs;
            // Value rows are marked good; quality rows carry their own quality.
            AppendRecordingRow(Buffer, {R.TimeMs - *Base, R.Id, R.Value, R.Value ? TValueQuality::Good : R.Quality});
            if (Buffer.size() >= FlushAt)
                Written = Put(Out, Buffer);
            // A failed write stops the read. ReadRows still reports success, so the error is set
            // below.
            return Written;
        },
        Error);
    Written = Written && Put(Out, Buffer) && std::fflush(Out) == 0;
    // When the read itself failed, the store's message is kept.
    if (Read && !Written)
        Error = QStringLiteral("Выгрузка не записана: стандартный вывод закрыт или диск полон.");
    return Read && Written;
}

bool Alarms(THistoryStore& Store, const THistoryToolOptions& O, const QString& Panel, std::FILE* Out, QString& Error)
{
    std::vector<THistoryJournalRow> Rows;
    if (!Store.ReadJournal(QueryOf(O, Panel), Rows, Error))
        return false;
    std::string Buffer = std::string(JournalHeader) + '\n';
    bool Written = true;
    for (const THistoryJournalRow& R : Rows) {
        AppendJournalRow(Buffer, R);
        if (Buffer.size() >= FlushAt)
            Written = Written && Put(Out, Buffer);
    }
    Written = Written && Put(Out, Buffer) && std::fflush(Out) == 0;
    if (!Written)
        Error = QStringLiteral("Журнал не записан: стандартный вывод закрыт или диск полон.");
    return Written;
}

QString Moment(const std::optional<qint64>& Ms)
{
    // Shown in UTC, or as a dash when the panel has no values.
    return Ms ? QDateTime::fromMSecsSinceEpoch(*Ms, Qt::UTC).toString(Qt::ISODateWithMs) : QStringLiteral("—");
}

bool Check(THistoryStore& Store, const THistoryToolOptions& O, std::FILE* Out, QString& Error)
{
    std::vector<THistoryCounts> Counts;
    QStringList Problems;
    if (!Store.Check(Counts, Problems, Error))
        return false;
    if (!Problems.isEmpty()) {
        Error = QStringLiteral("Хранилище «%1» повреждено: %2").arg(Store.Name(), Problems.join(u"; "));
        return false;
    }
    QString Text = QStringLiteral("Хранилище «%1»: целостность в порядке.\n").arg(Store.Name());
    for (const THistoryCounts& C : Counts) {
        // The store returns counts for every panel, and a named panel filters them here.
        if (!O.PanelName.isEmpty() && C.Panel != O.PanelName)
            continue;
        Text += QStringLiteral("Панель «%1»: индикаторов %2, значений %3, смен качества %4, строк журнала %5, "
                               "значения с %6 по %7 (UTC).\n")
                    .arg(C.Panel)
                    .arg(C.Indicators)
                    .arg(C.Values)
                    .arg(C.Qualities)
                    .arg(C.JournalRows)
                    .arg(Moment(C.FirstMs), Moment(C.LastMs));
    }
    const QByteArray Bytes = Text.toUtf8();
    return std::fwrite(Bytes.data(), 1, std::size_t(Bytes.size()), Out) == std::size_t(Bytes.size());
}

bool Run(const THistoryToolOptions& O, std::FILE* Out, QString& Error)
{
    std::unique_ptr<THistoryStore> Store = OpenHistoryStore({O.History, O.PanelName, true}, Error);
    if (!Store)
        return false;
    // Check needs no panel, so it runs before ChoosePanel.
    if (O.Command == THistoryToolOptions::TCommand::Check)
        return Check(*Store, O, Out, Error);
    QString Panel;
    if (!ChoosePanel(*Store, O, Panel, Error))
        return false;
    if (O.Command == THistoryToolOptions::TCommand::Alarms)
        return Alarms(*Store, O, Panel, Out, Error);
    return Export(*Store, O, Panel, Out, Error);
}

}  // namespace

int RunHistoryTool(const QStringList& Arguments, std::FILE* Out, QTextStream& Err)
{
    THistoryToolOptions O;
    QString Error;
    if (!ParseHistoryToolOptions(Arguments, O, Error)) {
        // An options error prints the usage after the message.
        Err << Error << "\n" << HistoryToolUsage() << Qt::flush;
        return Failed;
    }
    if (O.Help) {
        const QByteArray Usage = HistoryToolUsage().toUtf8();
        // Help goes to Out and ends with success.
        std::fwrite(Usage.data(), 1, std::size_t(Usage.size()), Out);
        return 0;
    }
    if (!Run(O, Out, Error)) {
        Err << Error << "\n" << Qt::flush;
        return Failed;
    }
    return 0;
}
