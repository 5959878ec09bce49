#include "operator/OperatorRun.h"

#include "design/DesignFile.h"
#include "live/mqtt/ValuePublisher.h"
#include "panel/Panel.h"
#include "live/recording/ReplaySource.h"
#include "render/RenderPicture.h"
#include "operator/PanelState.h"
#include "operator/web/WebViewServer.h"

#include <QHostInfo>

namespace {

constexpr int Failed = 1;
constexpr int Unreachable = 3;

}  // namespace

TPanelRun::TPanelRun(const TPanelOptions& Options, QTextStream& Out, QTextStream& Err)
    : FOptions(Options),
      FOut(Out),
      FErr(Err)
{}

TPanelRun::~TPanelRun()
{
    // The sources' handlers reach the panel: they go before it does.
    FServer.reset();
    FAlarmTick.stop();
    FFeed.reset();
    FPublisher.reset();
    if (FPanel)
        FPanel->OnPictureChange = nullptr;
}

bool TPanelRun::Start(QString& Error)
{
    if (!FPanel && !Open(Error))
        return false;
    // Every option is checked, and the recording to play opened, before a file is made: a mistake
    // in any of them leaves the disk as it was, an existing recording above all.
    const TRecordingWriter::TMode Mode =
        FOptions.Append ? TRecordingWriter::TMode::Append : TRecordingWriter::TMode::Create;
    TFeedOptions Wanted;
    if (!FeedOptions(Wanted, Error)
        || (!FOptions.Record.isEmpty() && !TRecordingWriter::Check(FOptions.Record, Mode, Error)))
        return false;
    // The port first: a port that is taken ends the run before a new history file is made.
    if (!StartHttp(Error))
        return false;
    // A store that cannot be used costs the history, never the values.
    FHistory.Start(FOptions, FErr);
    if (FServer)
        FServer->SetHistory(FHistory.Reading());
    if (TFeedListener* Writer = FHistory.Listener())
        FFeed->AddListener(Writer);
    if (!StartAlarms(Error))
        return false;
    FFeed->OnEvent = [this](const TLiveEvent& E) {
        if (OnEvent)
            OnEvent(E);
    };
    FFeed->OnStatus = [this](const QString&, const TLinkStatus& S) { Status(S); };
    FFeed->OnNotice = [this](const QString& Text) {
        FErr << Text << "\n" << Qt::flush;
        if (OnNotice)
            OnNotice(Text);
    };
    FFeed->OnFinished = [this] {
        if (OnFinished)
            OnFinished();
    };
    if (!StartPublishing(Error) || !FFeed->Start(Wanted, Error))
        return false;
    // Nothing has been told yet: the sources speak once the event loop runs.
    if (!FOptions.Record.isEmpty() && !FFeed->StartRecording(FOptions.Record, Error, Mode)) {
        FFeed->Stop();
        return false;
    }
    return true;
}

// --publish: every Modbus value the run reads, to the broker for other screens.
bool TPanelRun::StartPublishing(QString& Error)
{
    if (FOptions.Publish.isEmpty() || FPublisher)
        return true;
    const std::optional<TMqttEndpoint> Endpoint = ParseMqttUrl(FOptions.Publish, Error);
    if (!Endpoint)
        return false;
    QSet<QString> Ids;
    for (const TIndicatorDesign& D : FPanel->Designs())
        if (D.Source && D.Source->Kind == TSourceProtocol::Modbus)
            Ids.insert(D.Id);
    auto Publisher = std::make_unique<TValuePublisher>();
    Publisher->SetIndicators(Ids);
    const QString Prefix =
        FOptions.PublishPrefix.isEmpty() ? DefaultPublishPrefix(FOptions.Design) : FOptions.PublishPrefix;
    if (!Publisher->Start(*Endpoint, Endpoint->User.isEmpty() ? QString() : PasswordFromEnvironment(), Prefix, Error))
        return false;
    FPublisher = std::move(Publisher);
    FFeed->AddListener(FPublisher.get());
    return true;
}

bool TPanelRun::Open(QString& Error)
{
    TDesignError DesignError;
    const std::optional<TScopeDesign> Design = LoadDesign(FOptions.Design, DesignError);
    if (!Design) {
        Error = DesignError.Message;
        return false;
    }
    if (!ReadBasePicture(Design->Picture, FImage, Error))
        return false;
    FPanel = std::make_unique<TPanel>(FImage);
    // A design a hundred deep recomposes for hundreds of ms: in slices, so that the pages, the
    // link and the signals are answered meanwhile.
    FPanel->SetSliceMs(OperatorSliceMs);
    if (!AddDesignIndicators(*Design, FOptions.Design, *FPanel, Error))
        return false;
    FFeed = std::make_unique<TFeed>(*FPanel);
    // A replay's journal runs on the recording's time, so that any speed writes the same one.
    const bool Replay = FOptions.Mqtt.isEmpty() && !FOptions.Replay.isEmpty();
    FAlarms = std::make_unique<TAlarmBoard>(AlarmPoints(*Design), Replay ? TAlarmTimeBase::Run : TAlarmTimeBase::Wall);
    FFeed->AddListener(FAlarms.get());
    FPanel->OnPictureChange = [this](const TRect& R) { PictureChanged(R); };
    return true;
}

bool TPanelRun::StartAlarms(QString& Error)
{
    // Every row goes into the history too, when one is kept (the store's own journal).
    FAlarms->AddRowHandler([this](const TAlarmRow& Row) { FHistory.AddJournal(Row); });
    if (!FOptions.AlarmLog.isEmpty()) {
        if (!FJournal.Open(FOptions.AlarmLog, Error))
            return false;
        FAlarms->AddRowHandler([this](const TAlarmRow& Row) {
            if (FJournal.IsOpen() && !FJournal.Write(Row))
                FErr << FJournal.Error() << "\n" << Qt::flush;
        });
    }
    // Live time runs on between values: delays, shelving and link alarms fall due on it. A replay's
    // time is its rows' alone.
    if (FOptions.Mqtt.isEmpty() && !FOptions.Replay.isEmpty())
        return true;
    FAlarmTick.setInterval(250);
    QObject::connect(&FAlarmTick, &QTimer::timeout, [this] { FAlarms->Tick(); });
    FAlarmTick.start();
    return true;
}

void TPanelRun::PictureChanged(const TRect& R)
{
    if (FServer)
        FServer->FrameChanged(QRect(R.Left, R.Top, R.Width(), R.Height()));
    if (OnPictureChange)
        OnPictureChange(R);
}

bool TPanelRun::StartHttp(QString& Error)
{
    if (FOptions.Http.isEmpty())
        return true;
    TWebViewOptions Web;
    if (!WebViewOptionsFrom(FOptions.Http, FOptions.Token, qgetenv("SCOPEBENCH_PANEL_TOKEN"), Web, Error))
        return false;
    Web.AckKey = FOptions.AckKey ? FOptions.AckKey->toUtf8() : qgetenv("SCOPEBENCH_ACK_KEY");
    FSource = std::make_unique<TPanelFrameSource>(*FPanel, FFeed->Driver(), FAlarms.get());
    FServer = std::make_unique<TWebViewServer>(*FSource, Web);
    if (!FServer->Listen(Error)) {
        FServer.reset();
        return false;
    }
    FOut << QStringLiteral("Панель в браузере: ")
                + PageAddress(Web.Address, FServer->Port(), QHostInfo::localHostName())
         << "\n"
         << Qt::flush;
    return true;
}

// The run's broker or recording; neither: the design's other sources only.
bool TPanelRun::FeedOptions(TFeedOptions& Feed, QString& Error)
{
    Feed.Replay = FOptions.Mqtt.isEmpty() ? FOptions.Replay : QString();
    Feed.Speed = FOptions.Speed;
    Feed.DeviceUrls = FOptions.Devices;
    if (FOptions.Mqtt.isEmpty())
        return true;
    const std::optional<TMqttEndpoint> Endpoint = ParseMqttUrl(FOptions.Mqtt, Error);
    if (!Endpoint)
        return false;
    TMqttOptions Mqtt;
    Mqtt.Endpoint = *Endpoint;
    if (!Mqtt.Endpoint.User.isEmpty())
        Mqtt.Password = Password ? Password(Mqtt.Endpoint) : PasswordFromEnvironment();
    Mqtt.CaFile = FOptions.CaFile;
    Mqtt.Qos = FOptions.Qos;
    Mqtt.KeepAliveSeconds = FOptions.KeepAlive;
    if (!CheckMqttOptions(Mqtt, Error))
        return false;
    Feed.Mqtt = Mqtt;
    return true;
}

void TPanelRun::Status(const TLinkStatus& S)
{
    if (!S.Message.isEmpty())
        FErr << S.Message << "\n" << Qt::flush;
    if (OnLink)
        OnLink(S);
}

int TPanelRun::Finish()
{
    if (!FFeed)
        return 0;
    // A recording that could not be played to its end is a failed run.
    int Status = 0;
    for (const auto& Source : FFeed->Sources())
        if (const auto* Replay = dynamic_cast<const TReplaySource*>(Source.get()); Replay && !Replay->Fault().isEmpty())
            Status = Failed;
    FFeed->PaintPending();
    FPanel->FinishComposing();  // the snapshot has every value shown
    QString Error;
    if (!FOptions.Snapshot.isEmpty()
        && !WriteRenderedPicture(FOptions.Snapshot, TRenderFormat::Png, FImage.Picture().Image(), Error)) {
        FErr << Error << "\n";
        Status = Failed;
    }
    if (FFeed->Recording() && !FFeed->StopRecording(Error)) {
        FErr << Error << "\n";
        Status = Failed;
    }
    FAlarmTick.stop();
    if (!FJournal.Error().isEmpty())
        Status = Failed;
    FJournal.Close();
    const QStringList Failures = FFeed->Failures();
    FFeed->OnStatus = nullptr;
    FFeed->Stop();
    if (TFeedListener* Writer = FHistory.Listener())
        FFeed->RemoveListener(Writer);
    FHistory.Stop();
    for (const QString& F : Failures)
        FErr << F << "\n";
    return Failures.isEmpty() ? Status : Unreachable;
}
