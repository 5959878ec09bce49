/*
 * Runs one panel from the command options. Start opens the design into a panel and its driver,
 * then attaches an optional recording and an optional HTTP view server. It then starts either a
 * live MQTT session or a replay; MQTT wins when both are given. Events from either source pass
 * through Apply to the driver and then to OnEvent, and picture changes go to the server and to
 * OnPictureChange. Finish turns the run into an exit code, and the destructor detaches the
 * callbacks before the objects they reach are destroyed.
 */
#include "viewer/PanelRun.h"

#include "design/DesignFile.h"
#include "live/PanelDriver.h"
#include "live/RecordingReader.h"
#include "panel/Panel.h"
#include "render/RenderPicture.h"
#include "viewer/PanelState.h"
#include "viewer/WebViewServer.h"

#include <QHostInfo>

namespace {

// The exit codes from Finish: Failed for a snapshot or recording error, Unreachable when a running
// broker link was refused or never connected.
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
    // The session's handlers reach the panel: the link goes before it does.
    FSession.OnEvent = nullptr;
    FSession.OnStatus = nullptr;
    FSession.Disconnect();
    FReplay.Stop();
    FServer.reset();
    if (FPanel)
        FPanel->OnPictureChange = nullptr;
}

bool TPanelRun::Start(QString& Error)
{
    // Open runs only while no panel exists.
    if (!FPanel && !Open(Error))
        return false;
    if (!FOptions.Record.isEmpty()) {
        if (!FRecording.Open(FOptions.Record, Error))
            return false;
        FDriver->SetRecording(&FRecording);
        FRecording.OnError = [this](const QString& Text) { FErr << Text << "\n" << Qt::flush; };
    }
    if (!StartHttp(Error))
        return false;
    if (!FOptions.Mqtt.isEmpty())
        return StartLive(Error);
    if (!FOptions.Replay.isEmpty())
        return StartReplay(Error);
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
    if (!AddDesignIndicators(*Design, FOptions.Design, *FPanel, Error))
        return false;
    FDriver = std::make_unique<TPanelDriver>(*FPanel);
    FPanel->OnPictureChange = [this](const TRect& R) { PictureChanged(R); };
    return true;
}

void TPanelRun::PictureChanged(const TRect& R)
{
    if (FServer)
        FServer->FrameChanged(QRect(R.Left, R.Top, R.Width(), R.Height()));
    if (OnPictureChange)
        OnPictureChange(R);
}

void TPanelRun::Apply(const TLiveEvent& E)
{
    FDriver->Apply(E);
    if (OnEvent)
        OnEvent(E);
}

bool TPanelRun::StartHttp(QString& Error)
{
    if (FOptions.Http.isEmpty())
        return true;
    TWebViewOptions Web;
    // The server options come from the Http option, the token option and the
    // SCOPEBENCH_PANEL_TOKEN environment variable.
    if (!WebViewOptionsFrom(FOptions.Http, FOptions.Token, qgetenv("SCOPEBENCH_PANEL_TOKEN"), Web, Error))
        return false;
    FSource = std::make_unique<TPanelFrameSource>(*FPanel, *FDriver);
    FServer = std::make_unique<TWebViewServer>(*FSource, Web);
    // A server that cannot listen is dropped, so PictureChanged does not forward frames to it.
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

bool TPanelRun::StartLive(QString& Error)
{
    TMqttOptions Mqtt;
    const std::optional<TMqttEndpoint> Endpoint = ParseMqttUrl(FOptions.Mqtt, Error);
    if (!Endpoint)
        return false;
    Mqtt.Endpoint = *Endpoint;
    if (!Mqtt.Endpoint.User.isEmpty())
        Mqtt.Password = Password ? Password(Mqtt.Endpoint) : PasswordFromEnvironment();
    Mqtt.CaFile = FOptions.CaFile;
    Mqtt.Qos = FOptions.Qos;
    Mqtt.KeepAliveSeconds = FOptions.KeepAlive;
    FBroker = Mqtt.Endpoint.Text();
    if (!FSession.SetBindings(FDriver->Bindings(), Error))
        return false;
    FDriver->SetOffline();
    FSession.OnEvent = [this](const TLiveEvent& E) { Apply(E); };
    FSession.OnStatus = [this](const TLinkStatus& S) { Status(S); };
    FSession.OnNotice = [this](const QString& Text) { FErr << Text << "\n" << Qt::flush; };
    return FSession.Connect(Mqtt, Error);
}

bool TPanelRun::StartReplay(QString& Error)
{
    std::optional<std::vector<TRecordingRow>> Rows = ReadRecording(FOptions.Replay, Error);
    if (!Rows)
        return false;
    FDriver->SetOffline();
    FReplay.OnEvent = [this](const TLiveEvent& E) { Apply(E); };
    FReplay.OnFinished = [this] {
        if (OnFinished)
            OnFinished();
    };
    return FReplay.Start(std::move(*Rows), FOptions.Speed, Error);
}

void TPanelRun::Status(const TLinkStatus& S)
{
    // Both flags only ever turn on, so Finish can tell whether the link was connected or refused
    // at any time during the run.
    FReached = FReached || S.State == TLinkState::Connected;
    FRefused = FRefused || S.State == TLinkState::Refused;
    if (!S.Message.isEmpty())
        FErr << S.Message << "\n" << Qt::flush;
    if (OnLink)
        OnLink(S);
}

int TPanelRun::Finish()
{
    int Status = 0;
    // The replay stops first, so no event lands after the pending paints are flushed and the
    // snapshot is taken.
    FReplay.Stop();
    if (FDriver)
        FDriver->PaintPending();
    QString Error;
    if (FPanel && !FOptions.Snapshot.isEmpty()
        && !WriteRenderedPicture(FOptions.Snapshot, TRenderFormat::Png, FImage.Picture().Image(), Error)) {
        FErr << Error << "\n";
        Status = Failed;
    }
    if (FRecording.IsOpen() && !FRecording.Close(Error)) {
        FErr << Error << "\n";
        Status = Failed;
    }
    if (FDriver)
        FDriver->SetRecording(nullptr);
    // Whether the link was running is read before disconnecting. OnStatus is cleared first, so no
    // status raised by the disconnect reaches Status.
    const bool Live = FSession.Link().Running();
    FSession.OnStatus = nullptr;
    FSession.Disconnect();
    // Refusal is checked before never-connected, so a broker that refused gets that message.
    // Either case returns Unreachable, which overrides Failed.
    if (Live && FRefused) {
        FErr << QStringLiteral("Брокер %1 отказал во входе.").arg(FBroker) << "\n";
        return Unreachable;
    }
    if (Live && !FReached) {
        FErr << QStringLiteral("Брокер %1 так и не стал доступен за время работы.").arg(FBroker) << "\n";
        return Unreachable;
    }
    return Status;
}
