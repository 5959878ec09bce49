// The «Данные» menu through the window against a mosquitto of the test's own: connecting through
// the scripted dialog, values reaching the indicators with a source and the tool window, a lost
// link, a refused login, the password kept out of the settings, a replay and a recording, and
// sources edited in the «Индикаторы» window.
#include "WorkbenchFixture.h"

#include "alarmlist/AlarmListModel.h"
#include "alarmlist/AlarmPane.h"

#include "app/window/ConnectionSettings.h"
#include "app/window/DataSources.h"
#include "app/window/IndicatorList.h"
#include "app/window/SourceFields.h"
#include "app/window/StatusBar.h"
#include "live/LiveWait.h"
#include "live/recording/RecordingReader.h"
#include "secrets/PasswordStore.h"
#include "support/MosquittoBroker.h"
#include "support/TestPublisher.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Returns an empty array when the file cannot be opened, so "does not contain" checks also pass
// for a settings file that was never written.
QByteArray ReadAll(const QString& Name)
{
    QFile File(Name);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

// True only when the file opens and every byte is written.
bool WriteAll(const QString& Name, const QByteArray& Bytes)
{
    QFile File(Name);
    return File.open(QIODevice::WriteOnly) && File.write(Bytes) == Bytes.size();
}

// Builds a ring indicator at the given left edge with a fixed range. A Source of nullopt leaves
// the indicator driven by the track bar.
TIndicatorDesign Indicator(const char* Id, int Left, std::optional<TSourceDesign> Source)
{
    TIndicatorDesign D;
    D.Id = QString::fromLatin1(Id);
    D.Kind = skRing;
    D.Left = Left;
    D.Top = 20;
    D.Range = {-100, 100, -50, -80, 50, 80};
    D.Source = std::move(Source);
    return D;
}

}  // namespace

// Two indicators: "temp" reads plant/t's "/v"; "dial" has no source, so the track bar drives it.
class DataWindowTest : public WorkbenchTest {
protected:
    void SetUp() override
    {
        WorkbenchTest::SetUp();
        // Points the connection settings at a file inside the test's folder, which TearDown resets
        // to the empty path.
        SetConnectionSettingsFile(Folder.filePath(QStringLiteral("settings.ini")));
        // Cleared so that no test sees a password set in the environment.
        qunsetenv("SCOPEBENCH_MQTT_PASSWORD");
    }
    void TearDown() override
    {
        WorkbenchTest::TearDown();
        SetConnectionSettingsFile(QString());
    }

    // Starts the broker, then connects the test publisher with the first configured user, or with
    // no user when none is configured.
    void StartBroker(const TMosquittoBroker::TConfig& Config = {})
    {
        QString Error;
        ASSERT_TRUE(Broker.Start(Config, Error)) << Error.toStdString();
        ASSERT_TRUE(Publisher.Connect(Broker.Port(), Error, Config.Users.empty() ? QString() : Config.Users[0].first,
                                      Config.Users.empty() ? QString() : Config.Users[0].second))
            << Error.toStdString();
    }

    // TempMode: temp's control mode (none unless a test looks at its alarm).
    void OpenDesign(TValueControl TempMode = vcOff)
    {
        OpenWindow();
        // The design is saved with SaveDesign and then opened through the form, so the form's open
        // path is exercised.
        Form->Timer1->stop();  // the tests move the track bar themselves
        TScopeDesign Design;
        Design.Picture = WriteRandomPicture(Folder.filePath(QStringLiteral("base.bmp")), 320, 200, 5);
        Design.Indicators = {Indicator("temp", 10, TSourceDesign{QStringLiteral("plant/t"), QStringLiteral("/v"), 0}),
                             Indicator("dial", 160, std::nullopt)};
        Design.Indicators[0].Mode = TempMode;
        const QString File = Folder.filePath(QStringLiteral("plant.scope"));
        TDesignError Error;
        ASSERT_TRUE(SaveDesign(Design, File, Error)) << Error.Message.toStdString();
        ASSERT_TRUE(Form->OpenDesign(File)) << Prompt.Texts().join(u'\n').toStdString();
    }

    // The answer must be queued before the action is triggered, because the scripted dialog takes
    // its answer from this queue.
    void Connect(const TConnectionRequest& Answer)
    {
        Prompt.ConnectionAnswers.push_back(Answer);
        Form->actConnect->trigger();
    }

    QString LinkText() const { return Form->StatusBar1->LinkPanel()->text(); }
    bool Connected() const
    {
        // Connected only counts when the link text names this broker's port, so a link to another
        // port does not count.
        return LinkText().startsWith(QStringLiteral("Подключено: 127.0.0.1:%1").arg(Broker.Port()));
    }
    // Assumes the id exists; Find's result is used without a check.
    long double Value(const char* Id) { return Form->Panel().Find(QString::fromLatin1(Id))->Value(); }
    TSourceFields& Source() { return *Form->IndicatorList->Source; }
    QString Failures() const { return Prompt.Texts().join(u'\n'); }

    TMosquittoBroker Broker;
    TTestPublisher Publisher;
};

TEST_F(DataWindowTest, AValueFromTheBrokerReachesItsIndicatorAndTheToolWindowButNotTheDesign)
{
    StartBroker();
    OpenDesign();
    // The undo history size before connecting, used to show that received values add no steps.
    const std::size_t Steps = Form->History().Size();
    // The fields are the URL, user, password, a file path (empty here) and the «Запомнить» flag.
    Connect({Broker.Url(), QString(), QString(), QString(), false});
    ASSERT_TRUE(WaitFor([&] { return Connected(); })) << LinkText().toStdString() << Failures().toStdString();
    // Offline until the first value: the indicator with a source, not the other.
    EXPECT_EQ(Form->Panel().Quality(QStringLiteral("temp")), TValueQuality::Offline);
    EXPECT_EQ(Form->Panel().Quality(QStringLiteral("dial")), TValueQuality::Good);

    // The field "/v" selects the member v of this JSON payload.
    ASSERT_TRUE(Publisher.Publish("plant/t", R"({"v": 12.5})"));
    ASSERT_TRUE(WaitFor([&] { return Value("temp") == 12.5L; })) << double(Value("temp"));
    EXPECT_EQ(Form->Panel().Quality(QStringLiteral("temp")), TValueQuality::Good);
    ASSERT_TRUE(Form->SelectIndicator(QStringLiteral("temp")));
    // The tool window updates asynchronously, so its text is waited for instead of read once.
    ASSERT_TRUE(WaitFor([&] { return Source().stxtLastValue->text() == QStringLiteral("12.5"); }))
        << Source().stxtLastValue->text().toStdString();
    EXPECT_EQ(Source().stxtQuality->text(), QualityName(TValueQuality::Good));
    EXPECT_TRUE(WaitFor([&] { return LinkText().endsWith(QStringLiteral("значений: 1")); }))
        << LinkText().toStdString();

    // The track bar drives only the indicator with no source.
    SetTrackBar(Form->trbarValue, 30);
    EXPECT_EQ(Value("temp"), 12.5L);
    ASSERT_TRUE(Form->SelectIndicator(QStringLiteral("dial")));
    SetTrackBar(Form->trbarValue, 31);
    // dial has no source, so the track bar still sets it while connected.
    EXPECT_EQ(Value("dial"), 31);
    // Values are no change of the design.
    EXPECT_EQ(Form->History().Size(), Steps);
    EXPECT_FALSE(Form->Modified());
    EXPECT_TRUE(Prompt.Errors().isEmpty()) << Failures().toStdString();

    // Disconnected, the indicator is drawn as designed and the track bar drives it again.
    Form->actDisconnect->trigger();
    EXPECT_EQ(Form->Panel().Quality(QStringLiteral("temp")), TValueQuality::Good);
    EXPECT_TRUE(LinkText().isEmpty()) << LinkText().toStdString();
    ASSERT_TRUE(Form->SelectIndicator(QStringLiteral("temp")));
    SetTrackBar(Form->trbarValue, 40);
    EXPECT_EQ(Value("temp"), 40);
}

TEST_F(DataWindowTest, ALostLinkShowsTheRetryAndOfflineQualityEvenAcrossAnUndo)
{
    StartBroker();
    OpenDesign();
    Connect({Broker.Url(), QString(), QString(), QString(), false});
    ASSERT_TRUE(WaitFor([&] { return Connected(); })) << LinkText().toStdString();
    ASSERT_TRUE(Publisher.Publish("plant/t", R"({"v": 3})"));
    ASSERT_TRUE(WaitFor([&] { return Form->Panel().Quality(QStringLiteral("temp")) == TValueQuality::Good; }));

    // Stopping the broker breaks the link while the window stays connected and keeps retrying.
    Broker.Stop();
    ASSERT_TRUE(WaitFor([&] { return LinkText().startsWith(QStringLiteral("Нет связи, повтор через ")); }))
        << LinkText().toStdString();
    EXPECT_EQ(Form->Panel().Quality(QStringLiteral("temp")), TValueQuality::Offline);
    EXPECT_EQ(Value("temp"), 3);  // the last good value stays shown
    ASSERT_TRUE(Form->SelectIndicator(QStringLiteral("temp")));
    ASSERT_TRUE(WaitFor([&] { return Source().stxtQuality->text() == QualityName(TValueQuality::Offline); }));
    EXPECT_TRUE(Source().stxtReason->text().startsWith(QStringLiteral("Нет связи с брокером")))
        << Source().stxtReason->text().toStdString();
    EXPECT_EQ(Source().stxtLastValue->text(), QStringLiteral("3"));

    // Undo composes the panel anew: the look of the lost link must come back with it.
    ASSERT_TRUE(Form->SelectIndicator(QStringLiteral("dial")));
    // A style change on dial makes an undo step that has nothing to do with the link.
    Click(Form->bttStyle);
    ASSERT_TRUE(Form->History().CanUndo());
    Form->actUndo->trigger();
    ASSERT_TRUE(WaitFor([&] { return Form->Panel().Quality(QStringLiteral("temp")) == TValueQuality::Offline; }));
    EXPECT_EQ(Form->Panel().Quality(QStringLiteral("dial")), TValueQuality::Good);

    QString Error;
    // The broker is restarted, and the window is expected to reconnect by its own retry, with no
    // new Connect.
    ASSERT_TRUE(Broker.Restart(Error)) << Error.toStdString();
    ASSERT_TRUE(WaitFor([&] { return Connected(); })) << LinkText().toStdString();
    EXPECT_TRUE(Prompt.Errors().isEmpty()) << Failures().toStdString();
}

TEST_F(DataWindowTest, ARefusedLoginIsToldOnceAndNotRetriedSoon)
{
    StartBroker({.Users = {{QStringLiteral("op"), QStringLiteral("right")}}});
    OpenDesign();
    Connect({Broker.Url(), QStringLiteral("op"), QStringLiteral("wrong"), QString(), false});
    ASSERT_TRUE(WaitFor([&] { return !Prompt.Errors().isEmpty(); })) << LinkText().toStdString();
    // Waits 2.5 seconds more, long enough for a quick retry to show up as a second error or a
    // second attempt.
    RunEvents(2500);
    ASSERT_EQ(Prompt.Errors().size(), 1) << Failures().toStdString();
    EXPECT_TRUE(Prompt.Errors()[0].contains(QStringLiteral("отклонил вход"))) << Failures().toStdString();
    // The error text must not contain the password that was typed.
    EXPECT_FALSE(Prompt.Errors()[0].contains(QStringLiteral("wrong")));
    EXPECT_EQ(Form->Data().Attempts(), 1);
    EXPECT_TRUE(LinkText().startsWith(QStringLiteral("Вход отклонён, повтор через 2"))) << LinkText().toStdString();

    // The right password, typed: connected, and the settings keep the rest but no password.
    Connect({Broker.Url(), QStringLiteral("op"), QStringLiteral("right"), QString(), false});
    ASSERT_TRUE(WaitFor([&] { return Connected(); })) << LinkText().toStdString();
    const QByteArray Settings = ReadAll(ConnectionSettingsFile());
    EXPECT_TRUE(Settings.contains(Broker.Url().toUtf8())) << Settings.constData();
    EXPECT_TRUE(Settings.contains("op")) << Settings.constData();
    // Neither the accepted password nor the refused one reaches the settings file.
    EXPECT_FALSE(Settings.contains("right")) << Settings.constData();
    EXPECT_FALSE(Settings.contains("wrong")) << Settings.constData();
    // The next dialog comes up with them, and the password typed this run.
    Connect({Broker.Url(), QStringLiteral("op"), QStringLiteral("right"), QString(), false});
    // One dialog is shown per Connect, so index 2 is the third dialog, filled from the settings
    // and from the password typed in this run.
    ASSERT_EQ(Prompt.ConnectionsShown.size(), 3u);
    EXPECT_EQ(Prompt.ConnectionsShown[2].Url, Broker.Url());
    EXPECT_EQ(Prompt.ConnectionsShown[2].User, QStringLiteral("op"));
    EXPECT_EQ(Prompt.ConnectionsShown[2].Password, QStringLiteral("right"));
}

// No secret service: «Запомнить» is told it cannot keep the password, which then lives in memory
// only, and never in the settings.
TEST_F(DataWindowTest, RememberWithoutAStoreKeepsThePasswordInMemoryOnly)
{
    // Points D-Bus at a socket path that does not exist, so the secret store cannot be reached.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/scopebench-no-bus");
    StartBroker({.Users = {{QStringLiteral("op"), QStringLiteral("right")}}});
    OpenDesign();
    Connect({Broker.Url(), QStringLiteral("op"), QStringLiteral("right"), QString(), true});
    ASSERT_TRUE(WaitFor([&] { return Connected(); })) << LinkText().toStdString() << Failures().toStdString();
    ASSERT_EQ(Prompt.Errors().size(), 1) << Failures().toStdString();
    EXPECT_TRUE(Prompt.Errors()[0].startsWith(QStringLiteral("Пароль не запомнен."))) << Failures().toStdString();
    EXPECT_FALSE(ReadAll(ConnectionSettingsFile()).contains("right"));

    Form->actDisconnect->trigger();
    // An empty password still connects, because the one kept in memory from the first connection
    // is used.
    Connect({Broker.Url(), QStringLiteral("op"), QString(), QString(), false});
    ASSERT_TRUE(WaitFor([&] { return Connected(); })) << LinkText().toStdString() << Failures().toStdString();
}

TEST_F(DataWindowTest, ABadAddressIsToldAndChangesNothing)
{
    OpenDesign();
    // The three requests fail differently: an http scheme, a user in the URL together with a user
    // field, and an mqtts URL whose certificate file does not exist.
    for (const TConnectionRequest& Bad :
         {TConnectionRequest{QStringLiteral("http://127.0.0.1:1"), QString(), QString(), QString(), false},
          TConnectionRequest{QStringLiteral("mqtt://a@127.0.0.1:1"), QStringLiteral("b"), QString(), QString(), false},
          TConnectionRequest{QStringLiteral("mqtts://127.0.0.1:1"), QString(), QString(),
                             Folder.filePath(QStringLiteral("none.pem")), false}}) {
        // Messages are cleared on each pass, so each address must produce exactly one error.
        Prompt.Messages.clear();
        Connect(Bad);
        ASSERT_EQ(Prompt.Errors().size(), 1) << Bad.Url.toStdString();
        EXPECT_EQ(Form->Data().Mode(), TDataStatus::TMode::None) << Bad.Url.toStdString();
        EXPECT_TRUE(LinkText().isEmpty()) << LinkText().toStdString();
    }
    // None of the refused requests writes the settings file.
    EXPECT_FALSE(QFile::exists(ConnectionSettingsFile()));
}

TEST_F(DataWindowTest, AReplayDrivesTheIndicatorsWithASourceAtRealSpeed)
{
    OpenDesign();
    const QString File = Folder.filePath(QStringLiteral("run.csv"));
    // The last row, at 90 ms, has no value and the quality stale. temp keeps 7.5 but shows Stale,
    // and the dial row at 40 ms is ignored.
    ASSERT_TRUE(WriteAll(File, "time_ms,indicator,value,quality\n0,temp,5,good\n40,dial,9,good\n60,temp,7.5,good\n"
                               "90,temp,,stale\n"));
    // Captured before the replay, to show that the dial row left the value unchanged.
    const long double Dial = Value("dial");
    Prompt.OpenAnswers.push_back(File);
    Form->actReplay->trigger();
    ASSERT_TRUE(WaitFor([&] { return LinkText().startsWith(QStringLiteral("Запись воспроизведена: run.csv")); }))
        << LinkText().toStdString() << Failures().toStdString();
    EXPECT_EQ(Value("temp"), 7.5L);
    EXPECT_EQ(Form->Panel().Quality(QStringLiteral("temp")), TValueQuality::Stale);
    // A row for an indicator with no source moves nothing.
    EXPECT_EQ(Value("dial"), Dial);
    EXPECT_FALSE(Form->Modified());

    // A file that is no recording: told, naming it, and what was shown stays.
    const QString Bad = Folder.filePath(QStringLiteral("bad.csv"));
    // The value "x" is not a number, so the whole file is refused.
    ASSERT_TRUE(WriteAll(Bad, "time_ms,indicator,value,quality\n10,temp,x,good\n"));
    Prompt.OpenAnswers.push_back(Bad);
    Form->actReplay->trigger();
    // The replay before raised no error, so this one is the only error.
    ASSERT_EQ(Prompt.Errors().size(), 1);
    EXPECT_TRUE(Prompt.Errors()[0].contains(QStringLiteral("bad.csv"))) << Failures().toStdString();
    EXPECT_EQ(Value("temp"), 7.5L);
}

TEST_F(DataWindowTest, TheAlarmsOfAReplayAreListedInTheirToolWindowUntilItStops)
{
    OpenDesign(vcThreshold);                     // temp: 90 is past the alarm bound of 80
    // With nothing driving the values, the alarms action is disabled.
    EXPECT_FALSE(Form->actAlarms->isEnabled());  // nothing drives the values: no alarms
    const QString File = Folder.filePath(QStringLiteral("run.csv"));
    ASSERT_TRUE(WriteAll(File, "time_ms,indicator,value,quality\n0,temp,5,good\n40,temp,90,good\n"));
    Prompt.OpenAnswers.push_back(File);
    Form->actReplay->trigger();
    ASSERT_TRUE(WaitFor([&] { return LinkText().startsWith(QStringLiteral("Запись воспроизведена: run.csv")); }))
        << LinkText().toStdString() << Failures().toStdString();
    ASSERT_TRUE(Form->actAlarms->isEnabled());
    Form->actAlarms->trigger();
    EXPECT_TRUE(Form->AlarmWindow->isVisible());
    ASSERT_TRUE(WaitFor([&] { return Form->AlarmWindow->Listed().rowCount() == 1; }));
    const TAlarm& A = Form->AlarmWindow->Listed().Rows()[0];
    EXPECT_EQ(A.Id, QStringLiteral("temp"));
    EXPECT_EQ(A.State, TAlarmState::Active);
    EXPECT_EQ(TAlarmListModel::CellText(A, TAlarmListModel::Priority), QStringLiteral("Авария"));

    // Acknowledging moves the alarm from Active to Acked asynchronously, hence the wait.
    Form->AlarmWindow->AcknowledgeAll();
    ASSERT_TRUE(WaitFor([&] {
        return !Form->AlarmWindow->Listed().Rows().empty()
            && Form->AlarmWindow->Listed().Rows()[0].State == TAlarmState::Acked;
    }));
    EXPECT_FALSE(Form->Modified());  // alarms are no change of the design

    // Disconnecting ends the replay, disables the action, hides the alarm window and empties its
    // list.
    Form->actDisconnect->trigger();
    EXPECT_FALSE(Form->actAlarms->isEnabled());
    EXPECT_FALSE(Form->AlarmWindow->isVisible());
    EXPECT_EQ(Form->AlarmWindow->Listed().rowCount(), 0);
}

TEST_F(DataWindowTest, ARecordingHoldsTheValuesReceivedUntilItIsStopped)
{
    StartBroker();
    OpenDesign();
    Connect({Broker.Url(), QString(), QString(), QString(), false});
    ASSERT_TRUE(WaitFor([&] { return Connected(); })) << LinkText().toStdString();
    const QString File = Folder.filePath(QStringLiteral("rec.csv"));
    // Accept and ChosenName answer the save dialog that Record opens.
    Prompt.Accept = true;
    Prompt.ChosenName = File;
    Form->actRecord->trigger();
    EXPECT_EQ(Prompt.ShownFilter, QStringLiteral("Запись значений (*.csv)|*.csv|Все файлы (*)|*"));
    // The action's text toggles to show that a recording is running.
    EXPECT_EQ(Form->actRecord->text(), QStringLiteral("Остановить запись"));
    for (const QByteArray& Payload : {QByteArray(R"({"v": 1})"), QByteArray(R"({"v": 2.25})")})
        ASSERT_TRUE(Publisher.Publish("plant/t", Payload));
    ASSERT_TRUE(WaitFor([&] { return Value("temp") == 2.25L; }));
    Form->actRecord->trigger();
    EXPECT_EQ(Form->actRecord->text(), QStringLiteral("Записать…"));
    // Published after the recording stopped, so 3 is shown but must not appear in the file.
    ASSERT_TRUE(Publisher.Publish("plant/t", R"({"v": 3})"));
    ASSERT_TRUE(WaitFor([&] { return Value("temp") == 3; }));

    QString Error;
    const std::optional<std::vector<TRecordingRow>> Rows = ReadRecording(File, Error);
    ASSERT_TRUE(Rows) << Error.toStdString();
    std::vector<double> Values;
    for (const TRecordingRow& Row : *Rows) {
        EXPECT_EQ(Row.Id, QStringLiteral("temp"));
        // Rows without a value are skipped; only the two values received while recording remain.
        if (Row.Value)
            Values.push_back(*Row.Value);
    }
    EXPECT_EQ(Values, (std::vector<double>{1, 2.25}));
    EXPECT_TRUE(Prompt.Errors().isEmpty()) << Failures().toStdString();
}

TEST_F(DataWindowTest, RecordingOverAnExistingFileAsksFirst)
{
    OpenDesign();
    const QString File = Folder.filePath(QStringLiteral("old.csv"));
    const QByteArray Old = "time_ms,indicator,value,quality\n0,temp,1,good\n";
    {
        QFile F(File);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly) && F.write(Old) == Old.size());
    }
    Prompt.Accept = true;
    Prompt.ChosenName = File;
    // Answer is the reply to the overwrite question; false keeps the old file and starts no
    // recording.
    Prompt.Answer = false;
    Form->actRecord->trigger();
    ASSERT_EQ(Prompt.Questions().size(), 1);
    EXPECT_TRUE(Prompt.Questions()[0].contains(File)) << Prompt.Questions()[0].toStdString();
    EXPECT_EQ(Form->actRecord->text(), QStringLiteral("Записать…"));
    QFile Kept(File);
    ASSERT_TRUE(Kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(Kept.readAll(), Old);
    Kept.close();

    Prompt.Answer = true;
    // With Answer true, the question is asked again and recording starts over the old file.
    Form->actRecord->trigger();
    EXPECT_EQ(Prompt.Questions().size(), 2);
    EXPECT_EQ(Form->actRecord->text(), QStringLiteral("Остановить запись"));
    Form->actRecord->trigger();
    ASSERT_TRUE(Kept.open(QIODevice::ReadOnly));
    // Stopping at once leaves only the header line, so the old row was overwritten.
    EXPECT_EQ(Kept.readAll(), "time_ms,indicator,value,quality\n");
    // A new file is not asked about.
    Prompt.ChosenName = Folder.filePath(QStringLiteral("new.csv"));
    Form->actRecord->trigger();
    EXPECT_EQ(Prompt.Questions().size(), 2);
    EXPECT_EQ(Form->actRecord->text(), QStringLiteral("Остановить запись"));
    EXPECT_TRUE(Prompt.Errors().isEmpty()) << Failures().toStdString();
}

TEST_F(DataWindowTest, ASourceEditIsOneStepOfUndoAndIsFollowedAtOnce)
{
    StartBroker();
    OpenDesign();
    Connect({Broker.Url(), QString(), QString(), QString(), false});
    ASSERT_TRUE(WaitFor([&] { return Connected(); })) << LinkText().toStdString();
    // Opens the «Индикаторы» window, whose source fields are edited below.
    Form->IndicatorsClick();
    ASSERT_TRUE(Form->SelectIndicator(QStringLiteral("dial")));
    EXPECT_TRUE(Source().edTopic->text().isEmpty());
    Type(Source().edTopic, QStringLiteral("plant/p"));
    Type(Source().edField, QString());
    Type(Source().edStaleAfter, QStringLiteral("2.5"));
    Click(Source().bttApplySource);
    // An empty field and a stale time of 2.5 seconds, compared as one whole design.
    const TSourceDesign Given{QStringLiteral("plant/p"), QString(), 2.5L};
    EXPECT_EQ(Form->Panel().Source(QStringLiteral("dial")), Given);
    EXPECT_EQ(Form->actUndo->text(), QStringLiteral("Отменить смену источника"));
    // Retained: the subscription to the new topic may come after the publication.
    ASSERT_TRUE(Publisher.Publish("plant/p", "-17", true));
    ASSERT_TRUE(WaitFor([&] { return Value("dial") == -17; })) << double(Value("dial"));

    Form->actUndo->trigger();
    // Undo removes the source again and clears the topic box.
    EXPECT_FALSE(Form->Panel().Source(QStringLiteral("dial")));
    ASSERT_TRUE(Form->History().CanRedo());
    EXPECT_EQ(Form->History().NextRedo().Name, QStringLiteral("смену источника"));
    EXPECT_TRUE(Source().edTopic->text().isEmpty());
    Form->actRedo->trigger();
    EXPECT_EQ(Form->Panel().Source(QStringLiteral("dial")), Given);
    // Redo brings back the source and refills the stale box.
    EXPECT_EQ(Source().edStaleAfter->text(), QStringLiteral("2.5"));
    EXPECT_TRUE(Prompt.Errors().isEmpty()) << Failures().toStdString();
}

struct TBadSource {
    // Each row is the topic, field and stale time typed into the boxes.
    const char* Topic;
    const char* Field;
    const char* Stale;
    const char* Named;  // the field the message must name
};

// Lets GoogleTest print a case as its three typed texts when a parameterised test fails.
void PrintTo(const TBadSource& Case, std::ostream* Out)
{
    *Out << '"' << Case.Topic << "\" \"" << Case.Field << "\" \"" << Case.Stale << '"';
}

class BadSourceTest : public DataWindowTest, public ::testing::WithParamInterface<TBadSource> {};

// One error that names temp and the offending field; the source, the history and the modified flag
// all stay unchanged.
TEST_P(BadSourceTest, IsToldNamingTheFieldAndChangesNothing)
{
    OpenDesign();
    Form->IndicatorsClick();
    ASSERT_TRUE(Form->SelectIndicator(QStringLiteral("temp")));
    const std::optional<TSourceDesign> Before = Form->Panel().Source(QStringLiteral("temp"));
    const std::size_t Steps = Form->History().Size();
    Type(Source().edTopic, QString::fromUtf8(GetParam().Topic));
    Type(Source().edField, QString::fromUtf8(GetParam().Field));
    Type(Source().edStaleAfter, QString::fromUtf8(GetParam().Stale));
    Click(Source().bttApplySource);
    ASSERT_EQ(Prompt.Errors().size(), 1) << Failures().toStdString();
    EXPECT_TRUE(Prompt.Errors()[0].contains(QStringLiteral("«temp»"))) << Failures().toStdString();
    EXPECT_TRUE(Prompt.Errors()[0].contains(QStringLiteral("поле «%1»").arg(QString::fromUtf8(GetParam().Named))))
        << Failures().toStdString();
    EXPECT_EQ(Form->Panel().Source(QStringLiteral("temp")), Before);
    EXPECT_EQ(Form->History().Size(), Steps);
    EXPECT_FALSE(Form->Modified());
    // What was typed stays, to be put right.
    EXPECT_EQ(Source().edTopic->text(), QString::fromUtf8(GetParam().Topic));
}

// The rows cover an empty topic, even when only a stale time is given, a topic with '#', a field
// without a leading '/', a field holding "~2", a negative stale time and a stale time that is not
// a number.
INSTANTIATE_TEST_SUITE_P(Fields, BadSourceTest,
                         ::testing::Values(TBadSource{"", "/v", "", "Тема"}, TBadSource{"", "", "5", "Тема"},
                                           TBadSource{"plant/#", "", "", "Тема"},
                                           TBadSource{"plant/t", "v", "", "Поле"},
                                           TBadSource{"plant/t", "/v~2", "", "Поле"},
                                           TBadSource{"plant/t", "/v", "-1", "Устаревание, с"},
                                           TBadSource{"plant/t", "/v", "пять", "Устаревание, с"}));

// Run on a keyring of its own (WithKeyring.sh): the password remembered is in the secret store
// and nowhere else, a later window connects with it, and unticking «Запомнить» removes it.
class DataStoreTest : public DataWindowTest {};

TEST_F(DataStoreTest, ARememberedPasswordServesTheNextWindowUntilUnticked)
{
    StartBroker({.Users = {{QStringLiteral("op"), QStringLiteral("right")}}});
    // The store's key is the URL with the user and the port; its password is forgotten first, so
    // one left by an earlier run cannot make the test pass.
    const QString Key = QStringLiteral("mqtt://op@127.0.0.1:%1").arg(Broker.Port());
    QString Error;
    ASSERT_TRUE(ForgetPassword(Key, Error)) << Error.toStdString();
    OpenDesign();
    Connect({Broker.Url(), QStringLiteral("op"), QStringLiteral("right"), QString(), true});
    ASSERT_TRUE(WaitFor([&] { return Connected(); })) << LinkText().toStdString() << Failures().toStdString();
    EXPECT_EQ(ReadStoredPassword(Key, Error), std::optional<QString>(QStringLiteral("right"))) << Error.toStdString();
    EXPECT_FALSE(ReadAll(ConnectionSettingsFile()).contains("right"));

    // A new window knows no password typed before: it comes from the store.
    OpenDesign();
    Connect({Broker.Url(), QStringLiteral("op"), QString(), QString(), true});
    ASSERT_TRUE(WaitFor([&] { return Connected(); })) << LinkText().toStdString() << Failures().toStdString();
    // The dialog comes up with no password but with «Запомнить» ticked, and the connection
    // succeeds from the store.
    EXPECT_EQ(Prompt.ConnectionsShown.back().Password, QString());
    EXPECT_TRUE(Prompt.ConnectionsShown.back().Remember);

    Connect({Broker.Url(), QStringLiteral("op"), QString(), QString(), false});
    ASSERT_TRUE(WaitFor([&] { return Connected(); })) << LinkText().toStdString();
    // Unticking «Запомнить» removes the stored password; reading it back then gives no value and
    // no error.
    EXPECT_FALSE(ReadStoredPassword(Key, Error)) << Error.toStdString();
    EXPECT_TRUE(Error.isEmpty()) << Error.toStdString();
    EXPECT_TRUE(Prompt.Errors().isEmpty()) << Failures().toStdString();
}
