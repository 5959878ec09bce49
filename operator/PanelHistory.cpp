/*
 * Decides where a run's value history goes, opens that store and, unless only reading was asked
 * for, wraps it in a writer that the feed tells and that alarm rows are added to. Start first
 * stops whatever an earlier Start opened, so calling it again is allowed. Stop and the destructor
 * drop the writer and the reading options. Each change of status is reported once, to the error
 * stream and to OnStatus.
 */
#include "operator/PanelHistory.h"

#include "history/HistoryOpen.h"
#include "history/HistoryWriter.h"

TPanelHistory::TPanelHistory() = default;

TPanelHistory::~TPanelHistory()
{
    Stop();
}

QString TPanelHistory::Target(const TPanelOptions& O)
{
    if (O.History == QLatin1String("none"))
        return {};
    if (!O.History.isEmpty())
        return O.History;
    if (!O.Replay.isEmpty() || O.Design.isEmpty())
        return {};
    return DefaultHistoryFile(O.Design);
}

void TPanelHistory::Start(const TPanelOptions& O, QTextStream& Err)
{
    Stop();
    FErr = &Err;
    FStatus.clear();
    const QString Where = Target(O);
    if (Where.isEmpty())
        return;
    THistoryOpen Options{Where, O.PanelName.isEmpty() ? DefaultPanelName(O.Design) : O.PanelName, O.HistoryRead};
    // A server that is away must not hold up the values: the writer's thread connects, and until it
    // can, the rows wait in memory and the status says why.
    Options.Later = !O.HistoryRead && IsPostgresTarget(Where);
    QString Error;
    std::unique_ptr<THistoryStore> Store = OpenHistoryStore(Options, Error);
    if (!Store) {
        SetStatus(Error);
        return;
    }
    // Readers open the same store read-only and at once, even when the writer connects later.
    FReading = Options;
    FReading.Read = true;
    FReading.Later = false;
    // With --history-mode read, the store opened above is released on this return; only FReading
    // stays, and nothing is written.
    if (O.HistoryRead)
        return;
    THistoryWriter::TOptions W;
    W.KeepDays = O.KeepDays;
    FWriter = std::make_unique<THistoryWriter>(std::move(Store), W);
    FWriter->OnFault = [this](const QString& Text) { SetStatus(Text); };
    FWriter->OnResumed = [this] { SetStatus({}); };
}

TFeedListener* TPanelHistory::Listener() const
{
    return FWriter.get();
}

void TPanelHistory::AddJournal(const TAlarmRow& Row)
{
    if (!FWriter)
        return;
    std::optional<double> Value;
    if (Row.Value)
        Value = double(*Row.Value);
    FWriter->AddJournal({Row.TimeMs, Row.Indicator, QString::fromLatin1(AlarmEventToken(Row.Event)), Row.Zone, Value,
                         Row.User, Row.Note});
}

void TPanelHistory::Stop()
{
    FWriter.reset();
    FReading = {};
}

void TPanelHistory::SetStatus(const QString& Text)
{
    // A repeated status is dropped, so a fault that keeps recurring is printed once; an empty text
    // clears it without printing anything.
    if (Text == FStatus)
        return;
    FStatus = Text;
    if (!Text.isEmpty() && FErr)
        *FErr << Text << "\n" << Qt::flush;
    if (OnStatus)
        OnStatus(Text);
}
