// The «Данные» menu: live values from a broker or a recording for the indicators that have a
// source, the recording of them, the link in the status bar and each source in the tool window.
#include "alarmlist/AlarmPane.h"
#include "app/window/ConnectionSettings.h"
#include "app/window/DataSources.h"
#include "app/window/DeviceEdit.h"
#include "app/window/IndicatorList.h"
#include "app/window/Main.h"
#include "app/window/MenuAction.h"
#include "app/Numbers.h"
#include "app/window/SourceFields.h"
#include "app/window/StatusBar.h"
#include "live/LiveClock.h"
#include "secrets/PasswordStore.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>

namespace {

// The filter is written as description|pattern pairs and is shared by the replay dialog and the
// record dialog, so both list .csv recordings first.
QString RecordingFilter()
{
    return QStringLiteral("Запись значений (*.csv)|*.csv|Все файлы (*)|*");
}

// The address as typed, with the user of the user field; nullopt with the reason naming the field.
std::optional<TMqttEndpoint> EndpointOf(const TConnectionRequest& Request, QString& Error)
{
    // When ParseMqttUrl fails, the reason it put in Error is passed on unchanged.
    std::optional<TMqttEndpoint> E = ParseMqttUrl(Request.Url, Error);
    if (!E)
        return std::nullopt;
    if (!Request.User.isEmpty()) {
        // A user in the address and a user in the field must agree. For example, address user «a»
        // with field «b» is refused, while an address with no user takes the field's user.
        if (!E->User.isEmpty() && E->User != Request.User) {
            Error = QStringLiteral("Поле «Пользователь»: «%1», а в адресе брокера — «%2». Укажите одного.")
                        .arg(Request.User, E->User);
            return std::nullopt;
        }
        E->User = Request.User;
    }
    return E;
}

}  // namespace

// CreateData needs FPanel and IndicatorList to exist already. The menu is built first so that the
// closing ShowDataState finds the actions it enables and renames.
void TForm1::CreateData()
{
    CreateDataMenu();
    FData = std::make_unique<TDataSources>(*FPanel);
    FData->OnChange = [this] { ShowDataState(); };
    FData->OnError = [this](const QString& Text) { ShowError(Text); };
    // An edit applied in the tool window's source fields goes through RunCommand, so it can become
    // one undo step named as a change of source.
    IndicatorList->Source->OnApply = [this](const QString& Id, const TSourceTexts& Texts) {
        RunCommand([&] { EditSource(Id, Texts); }, QStringLiteral("смену источника"));
    };
    ShowDataState();
}

void TForm1::CreateDataMenu()
{
    // Before «Справка», which stays the last.
    auto* Data = new QMenu(QStringLiteral("&Данные"), MenuBar1);
    // Inserting before the bar's last action keeps the help menu at the end, so the bar must
    // already hold that menu.
    MenuBar1->insertMenu(MenuBar1->actions().constLast(), Data);
    actConnect = AddAction(Data, "actConnect", "Подключиться…");
    actDisconnect = AddAction(Data, "actDisconnect", "Отключиться");
    Data->addSeparator();
    actReplay = AddAction(Data, "actReplay", "Воспроизвести запись…");
    actRecord = AddAction(Data, "actRecord", "Записать…");
    Data->addSeparator();
    actAlarms = AddAction(Data, "actAlarms", "Аварии");
    actAlarms->setCheckable(true);
    actDevices = AddAction(Data, "actDevices", "Устройства…");
    // At start nothing is connected and there is no alarm board, so these two stay disabled until
    // ShowDataState finds otherwise.
    actDisconnect->setEnabled(false);
    actAlarms->setEnabled(false);
    // The actions are also added to the window, so their shortcuts work while the menu is closed.
    addActions({actConnect, actDisconnect, actReplay, actRecord, actAlarms, actDevices});
    connect(actConnect, &QAction::triggered, this, Command(&TForm1::ConnectClick));
    connect(actDisconnect, &QAction::triggered, this, Command(&TForm1::DisconnectClick));
    connect(actReplay, &QAction::triggered, this, Command(&TForm1::ReplayClick));
    connect(actRecord, &QAction::triggered, this, Command(&TForm1::RecordClick));
    // The devices command is the only data command given a step name; the others pass none.
    connect(actDevices, &QAction::triggered, this, Command(&TForm1::DevicesClick, "смену устройств"));
    AlarmWindow = new TAlarmPane(this);
    AlarmWindow->setWindowFlags(Qt::Tool);
    AlarmWindow->setWindowTitle(QStringLiteral("Аварии"));
    AlarmWindow->SetPrompt(&FPrompt);
    AlarmWindow->resize(720, 240);
    // The check state of actAlarms alone shows or hides the pane. ShowAlarms unchecks it when the
    // board goes away.
    connect(actAlarms, &QAction::toggled, this, [this](bool On) { AlarmWindow->setVisible(On); });
}

void TForm1::ConnectClick()
{
    // The password field is prefilled with this run's password for the saved address, but only if
    // that address still parses. A bad saved address leaves the field empty and shows no error.
    const TConnectionRequest Saved = LoadConnectionSettings();
    TConnectionRequest Request = Saved;
    QString Error;
    if (const std::optional<TMqttEndpoint> Last = EndpointOf(Saved, Error))
        Request.Password = FData->Passwords.value(PasswordKey(*Last));
    if (!FPrompt.AskConnection(Request))
        return;
    QHash<QString, QString> DeviceUrls;
    if (!DeviceUrlsFromText(Request.DeviceUrls, DeviceUrls, Error)) {
        FPrompt.ErrorBox(Error);
        return;
    }
    // No broker's address: the design's Modbus devices alone.
    std::optional<TMqttOptions> Options;
    // A blank or whitespace-only address leaves Options empty, so Connect gets only the device
    // URLs.
    if (!Request.Url.trimmed().isEmpty()) {
        const std::optional<TMqttEndpoint> Endpoint = EndpointOf(Request, Error);
        if (!Endpoint) {
            FPrompt.ErrorBox(Error);
            return;
        }
        Options.emplace();
        Options->Endpoint = *Endpoint;
        Options->CaFile = Request.CaFile;
        // Without a user, no password is looked up at all.
        if (!Endpoint->User.isEmpty())
            Options->Password = ConnectionPassword(PasswordKey(*Endpoint), Request, Saved.Remember);
    }
    if (!FData->Connect(Options, DeviceUrls, Error)) {
        FPrompt.ErrorBox(Error);
        return;
    }
    // The settings are saved only after a successful connect, and Request.Password is not among
    // the values passed. Remember comes back next time as WasRemembered.
    SaveConnectionSettings(
        {Request.Url, Request.User, QString(), Request.CaFile, Request.Remember, Request.DeviceUrls});
}

// The password typed, else the one typed earlier this run, the environment's or the stored one.
// Remembered in the secret store when asked; a store that cannot keep it is told, and the
// password stays in memory only.
QString TForm1::ConnectionPassword(const QString& Key, const TConnectionRequest& Request, bool WasRemembered)
{
    QString Error;
    QString Password = Request.Password;
    // value(Key, default) falls back to the environment's password only when this run has no
    // password cached for the key.
    if (Password.isEmpty())
        Password = FData->Passwords.value(Key, PasswordFromEnvironment());
    if (Password.isEmpty())
        Password = ReadStoredPassword(Key, Error).value_or(QString());
    // Whatever password was found is cached, so a later connect in the same run skips the
    // environment and the store.
    if (!Password.isEmpty())
        FData->Passwords.insert(Key, Password);
    // Only a newly typed password is written to the store; one found in the cache, the environment
    // or the store is not written again.
    if (Request.Remember && !Request.Password.isEmpty() && !StorePassword(Key, Request.Password, Error))
        FPrompt.ErrorBox(
            QStringLiteral("Пароль не запомнен. %1 Он хранится только в памяти до выхода из программы.").arg(Error));
    // Unticking Remember removes a password kept from before. For example, Saved.Remember true and
    // Request.Remember false calls ForgetPassword.
    if (!Request.Remember && WasRemembered && !ForgetPassword(Key, Error))
        FPrompt.ErrorBox(QStringLiteral("Запомненный пароль не удалён. %1").arg(Error));
    return Password;
}

void TForm1::DisconnectClick()
{
    FData->Stop();
}

void TForm1::ReplayClick()
{
    QString FileName;
    // The dialog starts in the design's folder. With no design file, QFileInfo of an empty name
    // gives ".".
    if (!FPrompt.OpenFileDialog(QFileInfo(FDesignFile).path(), RecordingFilter(), FileName))
        return;
    QString Error;
    if (!FData->Replay(FileName, Error))
        FPrompt.ErrorBox(Error);
}

void TForm1::RecordClick()
{
    QString Error;
    // The same command toggles: while recording it stops, otherwise it asks for a file to record
    // to.
    if (FData->Recording()) {
        if (!FData->StopRecording(Error))
            FPrompt.ErrorBox(Error);
        return;
    }
    QString FileName = QStringLiteral("запись.csv");
    int Index = 1;
    if (!FPrompt.SaveFileDialog(RecordingFilter(), FileName, Index))
        return;
    // As with a design: an existing file is replaced only when the user says so.
    const bool Exists = QFileInfo(FileName).isFile();
    // Exists decides both the question and the writer's mode: Replace for a confirmed existing
    // file, Create otherwise.
    if (Exists
        && !FPrompt.YesNoBox(QStringLiteral("Файл с именем : \r\n") + FileName
                             + QStringLiteral("\r\nУже существует. Заменить его?")))
        return;
    if (!FData->StartRecording(FileName, Error,
                               Exists ? TRecordingWriter::TMode::Replace : TRecordingWriter::TMode::Create))
        FPrompt.ErrorBox(Error);
}

bool TForm1::EditSource(const QString& Id, const TSourceTexts& Texts)
{
    std::optional<TSourceDesign> Source;
    QString Error;
    // An unknown id is refused with no message, before the texts are parsed.
    if (FPanel->IndexOf(Id) < 0)
        return false;
    // The old source is read before SourceFromTexts sets Source, because an MQTT source copies its
    // quality field from it.
    const std::optional<TSourceDesign> Old = FPanel->Source(Id);
    if (!SourceFromTexts(Id, Texts, FPanel->Devices(), Source, Error)) {
        FPrompt.ErrorBox(Error);
        return false;
    }
    // The window has no field for the quality's pointer: an MQTT source keeps the file's.
    if (Source && Old && Source->Kind == TSourceProtocol::Mqtt && Old->Kind == TSourceProtocol::Mqtt)
        Source->QualityField = Old->QualityField;
    return FPanel->SetSource(Id, Source);
}

void TForm1::ShowDataState()
{
    // Returns while FData is not yet made, so a call before CreateData assigns it does nothing.
    if (!FData)
        return;
    StatusBar1->ShowLink(DataStatusText(FData->Status(), LiveNowMs()));
    // Disconnect is offered whenever the data mode is anything but None.
    actDisconnect->setEnabled(FData->Mode() != TDataStatus::TMode::None);
    ShowAlarms();
    // The item's text follows the recording state, matching the toggle in RecordClick.
    actRecord->setText(FData->Recording() ? QStringLiteral("Остановить запись") : QStringLiteral("Записать…"));
    // The live fields follow the indicator whose source the tool window shows. With no id, or no
    // state for that id, all three fields are cleared.
    const QString Id = IndicatorList->Source->Id();
    const std::optional<TDataSources::TIndicatorState> State = Id.isEmpty() ? std::nullopt : FData->State(Id);
    if (!State) {
        IndicatorList->Source->ShowLive(QString(), QString(), QString());
        return;
    }
    // An indicator with no last value yet shows an empty value beside its quality and reason.
    IndicatorList->Source->ShowLive(QualityName(State->Quality), State->Reason,
                                    State->Last ? FloatToStr(*State->Last) : QString());
}

// The tool window follows the run's alarms; with nothing driving the values it has none to show.
void TForm1::ShowAlarms()
{
    TAlarmBoard* Board = FData->Alarms();
    // A null board means nothing drives the values. The action is disabled and unchecked, and
    // through toggled that also hides the pane.
    actAlarms->setEnabled(Board != nullptr);
    if (!Board && actAlarms->isChecked())
        actAlarms->setChecked(false);
    // The pane is rebound only when the board object changes. For the same board, a visible pane
    // is refreshed and a hidden one is left alone.
    if (AlarmWindow->Board() != Board)
        AlarmWindow->SetBoard(Board);
    else if (Board && AlarmWindow->isVisible())
        AlarmWindow->Refresh();
}
