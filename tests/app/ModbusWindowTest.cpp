// Modbus in the workbench: a source's registers edited in the «Индикаторы» window, the device list
// edited in «Данные → Устройства…», the connection dialog's device addresses, and values read from
// a Modbus server of the test's own with and without a broker.
#include "WorkbenchFixture.h"

#include "app/window/ConnectionSettings.h"
#include "app/window/IndicatorList.h"
#include "app/window/ModbusSourceFields.h"
#include "app/window/SourceFields.h"
#include "app/window/StatusBar.h"
#include "live/LiveWait.h"
#include "support/ModbusServer.h"
#include "support/MosquittoBroker.h"
#include "support/TestPublisher.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>

namespace {

// Indicators differ only by id, horizontal position and source; Top and Range are the same for
// each.
TIndicatorDesign Indicator(const char* Id, int Left, std::optional<TSourceDesign> Source)
{
    TIndicatorDesign D;
    D.Id = QString::fromLatin1(Id);
    D.Left = Left;
    D.Top = 20;
    D.Range = {-1000, 1000, -500, -800, 500, 800};
    D.Source = std::move(Source);
    return D;
}

// Only device, address and type are set; table, order, scale and the rest keep their defaults,
// which the equality checks rely on.
TSourceDesign ModbusSource(const char* Device, int Address, TModbusType Type = TModbusType::Int16)
{
    TSourceDesign S;
    S.Kind = TSourceProtocol::Modbus;
    S.Modbus.Device = QString::fromLatin1(Device);
    S.Modbus.Address = Address;
    S.Modbus.Type = Type;
    return S;
}

// Gives an empty array if the file cannot be opened, so the later contains checks then fail rather
// than crash.
QByteArray ReadAll(const QString& Name)
{
    QFile File(Name);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

}  // namespace

// Three indicators: "temp" reads plant/t over MQTT, "level" holding register 0 of plc1, "dial"
// nothing. plc1's address in the design is a port nobody answers on.
class ModbusWindowTest : public WorkbenchTest {
protected:
    // Settings go to a file in the test folder. The listener takes a free port on port 0 and is
    // destroyed when SetUp returns, so ClosedUrl points at a port with no listener.
    void SetUp() override
    {
        WorkbenchTest::SetUp();
        SetConnectionSettingsFile(Folder.filePath(QStringLiteral("settings.ini")));
        QTcpServer Closed;
        ASSERT_TRUE(Closed.listen(QHostAddress::LocalHost, 0));
        ClosedUrl = QStringLiteral("modbus+tcp://127.0.0.1:%1").arg(Closed.serverPort());
    }
    // The settings file is reset only after the base teardown has run.
    void TearDown() override
    {
        WorkbenchTest::TearDown();
        SetConnectionSettingsFile(QString());
    }

    // Timer1 is stopped before loading. The design has one device, plc1 at ClosedUrl, with the row
    // values 1, 100, 500 and 0. The MQTT indicator is inserted first when asked. The «Индикаторы»
    // window is then opened so that Fields() and Registers() have widgets.
    void OpenDesign(bool WithMqtt)
    {
        OpenWindow();
        Form->Timer1->stop();
        TScopeDesign Design;
        Design.Picture = WriteRandomPicture(Folder.filePath(QStringLiteral("base.bmp")), 480, 200, 5);
        Design.Devices = {TDeviceDesign{QStringLiteral("plc1"), ClosedUrl, 1, 100, 500, 0}};
        Design.Indicators = {Indicator("level", 170, ModbusSource("plc1", 0)), Indicator("dial", 320, std::nullopt)};
        if (WithMqtt)
            Design.Indicators.insert(Design.Indicators.begin(),
                                     Indicator("temp", 10, TSourceDesign{QStringLiteral("plant/t"), QString(), 0}));
        DesignFile = Folder.filePath(QStringLiteral("plant.scope"));
        TDesignError Error;
        ASSERT_TRUE(SaveDesign(Design, DesignFile, Error)) << Error.Message.toStdString();
        ASSERT_TRUE(Form->OpenDesign(DesignFile)) << Failures().toStdString();
        Form->IndicatorsClick();
    }

    // Values is passed to the test server as given; a failed start stops the test with its error.
    void StartServer(const QStringList& Values)
    {
        TModbusServer::TConfig Config;
        Config.Values = Values;
        QString Error;
        ASSERT_TRUE(Server.Start(Config, Error)) << Error.toStdString();
    }

    // The scripted answer is queued first, because triggering the command opens the dialog, which
    // takes the next queued answer.
    void Connect(const QString& BrokerUrl, const QString& DeviceUrls)
    {
        TConnectionRequest Answer;
        Answer.Url = BrokerUrl;
        Answer.DeviceUrls = DeviceUrls;
        Prompt.ConnectionAnswers.push_back(Answer);
        Form->actConnect->trigger();
    }

    // Queues the file name for the save dialog and answers yes to any question the save asks.
    void Save()
    {
        Prompt.DesignSaveAnswers.push_back(DesignFile);
        Prompt.Answer = true;
        Form->SaveDesignClick();
    }

    // Find's result is used without a check, so the id must belong to the design.
    long double Value(const char* Id) const { return Form->Panel().Find(QString::fromLatin1(Id))->Value(); }
    std::optional<TSourceDesign> SourceOf(const char* Id) const
    {
        return Form->Panel().Source(QString::fromLatin1(Id));
    }
    // Both reach into the «Индикаторы» window, which exists only after OpenDesign has run.
    TSourceFields& Fields() const { return *Form->IndicatorList->Source; }
    TModbusSourceFields& Registers() const { return *Form->IndicatorList->Source->Modbus; }
    QString LinkText() const { return Form->StatusBar1->LinkPanel()->text(); }
    // Every message the prompt has shown, one per line, for failure output.
    QString Failures() const { return Prompt.Texts().join(u'\n'); }

    // The Modbus fields filled as a user fills them: table, type and order by the file's names.
    void TypeRegisters(const char* Table, const char* Address, const char* Kind, const char* Order, const char* Bit,
                       const char* Scale, const char* Offset)
    {
        // Kind index 1 is the Modbus page, which the checks below read back from cbKind. The
        // combos are chosen by their data names; findData gives -1 for a name they lack.
        Choose(Fields().cbKind, 1);
        TModbusSourceFields& R = Registers();
        Choose(R.cbTable, R.cbTable->findData(QString::fromLatin1(Table)));
        Choose(R.cbType, R.cbType->findData(QString::fromLatin1(Kind)));
        Choose(R.cbOrder, R.cbOrder->findData(QString::fromLatin1(Order)));
        Type(R.edAddress, QString::fromUtf8(Address));
        Type(R.edBit, QString::fromUtf8(Bit));
        Type(R.edScale, QString::fromUtf8(Scale));
        Type(R.edOffset, QString::fromUtf8(Offset));
    }

    // ClosedUrl is set in SetUp and DesignFile in OpenDesign; Server starts only when a test calls
    // StartServer.
    QString ClosedUrl;
    QString DesignFile;
    TModbusServer Server;
};

TEST_F(ModbusWindowTest, AModbusSourceIsEditedAsOneStepOfUndoAndSavedAsVersionThreeOnlyWhileUsed)
{
    OpenDesign(false);
    // Without Modbus keys the design goes back to version 2.
    ASSERT_TRUE(Form->SelectIndicator(QStringLiteral("level")));
    // Index 0 is the MQTT page; applying it replaces level's Modbus source with a topic.
    Choose(Fields().cbKind, 0);
    Type(Fields().edTopic, QStringLiteral("plant/l"));
    Click(Fields().bttApplySource);
    ASSERT_EQ(SourceOf("level"), (TSourceDesign{QStringLiteral("plant/l"), QString(), 0})) << Failures().toStdString();
    // An empty list answer removes plc1, which level no longer reads, so no Modbus keys are left
    // to save.
    Prompt.DevicesAnswers.push_back(std::vector<TDeviceTexts>{});
    Form->actDevices->trigger();
    Save();
    EXPECT_TRUE(ReadAll(DesignFile).contains("\"version\": 2")) << ReadAll(DesignFile).toStdString();
    Form->actUndo->trigger();
    // Two undos revert the device removal and then the source change, in reverse order.
    Form->actUndo->trigger();
    ASSERT_EQ(SourceOf("level"), ModbusSource("plc1", 0));

    ASSERT_TRUE(Form->SelectIndicator(QStringLiteral("dial")));
    EXPECT_EQ(Fields().cbKind->currentIndex(), 0);
    Type(Fields().edTopic, QStringLiteral("plant/d"));
    // Worked source: input table, address 7, float32, order CDAB, no bit, scale 0.5 and offset −3,
    // plus a stale time of 2.5. These become the Given source below.
    TypeRegisters("input", "7", "float32", "CDAB", "", "0.5", "-3");
    Type(Fields().edStaleAfter, QStringLiteral("2.5"));
    // With one device in the design, the device combo starts on it.
    EXPECT_EQ(Registers().cbDevice->currentText(), QStringLiteral("plc1"));
    Click(Fields().bttApplySource);
    TSourceDesign Given = ModbusSource("plc1", 7, TModbusType::Float32);
    Given.Modbus.Table = TModbusTable::Input;
    Given.Modbus.Order = TModbusOrder::CDAB;
    Given.Modbus.Scale = 0.5L;
    Given.Modbus.Offset = -3;
    Given.StaleAfter = 2.5L;
    EXPECT_EQ(SourceOf("dial"), Given) << Failures().toStdString();
    // The undo text names the step just taken.
    EXPECT_EQ(Form->actUndo->text(), QStringLiteral("Отменить смену источника"));
    // The topic typed before the kind was switched is still there to switch back to.
    Choose(Fields().cbKind, 0);
    EXPECT_EQ(Fields().edTopic->text(), QStringLiteral("plant/d"));
    Choose(Fields().cbKind, 1);
    EXPECT_EQ(Registers().edScale->text(), QStringLiteral("0.5"));

    Save();
    std::optional<TScopeDesign> Saved = [&] {
        TDesignError Error;
        return LoadDesign(DesignFile, Error);
    }();
    ASSERT_TRUE(Saved);
    // Now that a source uses Modbus, the saved file is version 3 and loads back to the same
    // source.
    EXPECT_TRUE(ReadAll(DesignFile).contains("\"version\": 3"));
    EXPECT_EQ(Saved->Indicators.back().Source, Given);

    // Undo moves within the history rather than dropping the step, so the size stays the same and
    // redo can bring it back.
    const std::size_t Steps = Form->History().Size();
    Form->actUndo->trigger();
    EXPECT_FALSE(SourceOf("dial"));
    EXPECT_EQ(Form->History().Size(), Steps);
    // After undo, the fields show the restored state: no source, so the MQTT page.
    EXPECT_EQ(Fields().cbKind->currentIndex(), 0);
    Form->actRedo->trigger();
    EXPECT_EQ(SourceOf("dial"), Given);
    EXPECT_EQ(Fields().cbKind->currentIndex(), 1);
    EXPECT_EQ(Registers().edAddress->text(), QStringLiteral("7"));
    EXPECT_EQ(Registers().cbOrder->currentData().toString(), QStringLiteral("CDAB"));
    EXPECT_TRUE(Prompt.Errors().isEmpty()) << Failures().toStdString();
}

// A bad set of register texts. Offset is always typed as "0" by the test; Named and Says are
// checked in the single error shown.
struct TBadRegisters {
    const char* Table;
    const char* Address;
    const char* Type;
    const char* Order;
    const char* Bit;
    const char* Scale;
    const char* Named;  // the field the message must name
    const char* Says;   // a part of the reason
};

void PrintTo(const TBadRegisters& C, std::ostream* Out)
{
    *Out << C.Table << ' ' << C.Address << ' ' << C.Type << ' ' << C.Order << " bit '" << C.Bit << "' scale '"
         << C.Scale << '\'';
}

class BadRegistersTest : public ModbusWindowTest, public ::testing::WithParamInterface<TBadRegisters> {};

// Each bad set gives exactly one error, naming the indicator and the field. The source, the
// history and the modified flag stay as they were, and the address field keeps what was typed.
TEST_P(BadRegistersTest, AreToldNamingTheFieldAndChangeNothing)
{
    OpenDesign(false);
    ASSERT_TRUE(Form->SelectIndicator(QStringLiteral("level")));
    const std::optional<TSourceDesign> Before = SourceOf("level");
    const std::size_t Steps = Form->History().Size();
    const TBadRegisters& C = GetParam();
    TypeRegisters(C.Table, C.Address, C.Type, C.Order, C.Bit, C.Scale, "0");
    Click(Fields().bttApplySource);
    ASSERT_EQ(Prompt.Errors().size(), 1) << Failures().toStdString();
    const QString Said = Prompt.Errors()[0];
    EXPECT_TRUE(Said.contains(QStringLiteral("«level»"))) << Said.toStdString();
    EXPECT_TRUE(Said.contains(QStringLiteral("поле «%1»").arg(QString::fromUtf8(C.Named)))) << Said.toStdString();
    EXPECT_TRUE(Said.contains(QString::fromUtf8(C.Says))) << Said.toStdString();
    EXPECT_EQ(SourceOf("level"), Before);
    EXPECT_EQ(Form->History().Size(), Steps);
    EXPECT_FALSE(Form->Modified());
    EXPECT_EQ(Registers().edAddress->text(), QString::fromUtf8(C.Address));  // kept, to be put right
}

// In order: a word in place of an address; an address past 65535; float32 at address 65535; CDAB
// on a 16-bit type; a bit on a non-bool type; bit 16; float32 in the coil table; a word in place
// of a scale; and a scale on a discrete bool.
INSTANTIATE_TEST_SUITE_P(
    Fields, BadRegistersTest,
    ::testing::Values(TBadRegisters{"holding", "сорок", "int16", "ABCD", "", "1", "Адрес", "не целое число"},
                      TBadRegisters{"holding", "65536", "int16", "ABCD", "", "1", "Адрес", "от 0 до 65535"},
                      TBadRegisters{"holding", "65535", "float32", "ABCD", "", "1", "Адрес", "65535"},
                      TBadRegisters{"holding", "0", "int16", "CDAB", "", "1", "Порядок", "32- и 64-битным"},
                      TBadRegisters{"holding", "0", "uint16", "ABCD", "3", "1", "Бит", "\"bool\""},
                      TBadRegisters{"input", "0", "bool", "ABCD", "16", "1", "Бит", "от 0 до 15"},
                      TBadRegisters{"coil", "0", "float32", "ABCD", "", "1", "Тип", "\"bool\""},
                      TBadRegisters{"holding", "0", "int16", "ABCD", "", "два", "Масштаб", "не число"},
                      TBadRegisters{"discrete", "0", "bool", "ABCD", "", "2", "Масштаб", "без масштаба"}));

// Clearing level's source first matters: a device an indicator reads is not removed, as a later
// test shows. SetDevices on the panel directly leaves the design with no device to offer.
TEST_F(ModbusWindowTest, ASourceNeedsADeviceOfTheDesign)
{
    OpenDesign(false);
    ASSERT_TRUE(Form->SelectIndicator(QStringLiteral("dial")));
    // The device list goes (level's source with it), so no device is left to choose.
    Form->Panel().SetSource(QStringLiteral("level"), std::nullopt);
    Form->Panel().SetDevices({});
    TypeRegisters("holding", "0", "int16", "ABCD", "", "1", "0");
    // With no devices, the combo is empty, and applying is refused naming the device field.
    EXPECT_EQ(Registers().cbDevice->count(), 0);
    Click(Fields().bttApplySource);
    ASSERT_EQ(Prompt.Errors().size(), 1);
    EXPECT_TRUE(Prompt.Errors()[0].contains(QStringLiteral("поле «Устройство»"))) << Failures().toStdString();
    EXPECT_FALSE(SourceOf("dial"));
}

// Each row starts with the old id (empty for a new device), then the new id, address, unit,
// period, timeout and gap as texts. Renaming plc1 to plc7 moves level's source along in the same
// step.
TEST_F(ModbusWindowTest, TheDeviceListIsEditedAsOneStepAndARenameTakesItsIndicatorsAlong)
{
    OpenDesign(false);
    std::vector<TDeviceTexts> Rows = {
        {QStringLiteral("plc1"), QStringLiteral("plc7"), QStringLiteral("modbus+tcp://10.0.0.5:1502"),
         QStringLiteral("3"), QStringLiteral("250"), QStringLiteral("400"), QStringLiteral("2")},
        {QString(), QStringLiteral("meter"), QStringLiteral("modbus+rtu:///dev/ttyUSB0?baud=9600&parity=N"),
         QStringLiteral("1"), QStringLiteral("1000"), QStringLiteral("1000"), QStringLiteral("0")}};
    Prompt.DevicesAnswers.push_back(Rows);
    Form->actDevices->trigger();
    // The dialog was shown the design's list, with the numbers as texts, such as the period of
    // 100.
    ASSERT_EQ(Prompt.DevicesShown.size(), 1u);
    EXPECT_EQ(Prompt.DevicesShown[0].at(0).Id, QStringLiteral("plc1"));
    EXPECT_EQ(Prompt.DevicesShown[0].at(0).Period, QStringLiteral("100"));
    const std::vector<TDeviceDesign> Want = {
        {QStringLiteral("plc7"), QStringLiteral("modbus+tcp://10.0.0.5:1502"), 3, 250, 400, 2},
        {QStringLiteral("meter"), QStringLiteral("modbus+rtu:///dev/ttyUSB0?baud=9600&parity=N"), 1, 1000, 1000, 0}};
    EXPECT_EQ(Form->Panel().Devices(), Want) << Failures().toStdString();
    EXPECT_EQ(SourceOf("level")->Modbus.Device, QStringLiteral("plc7"));
    EXPECT_EQ(Form->actUndo->text(), QStringLiteral("Отменить смену устройств"));
    EXPECT_TRUE(Form->Modified());
    // The «Индикаторы» window offers the new list.
    ASSERT_TRUE(Form->SelectIndicator(QStringLiteral("level")));
    EXPECT_EQ(Registers().cbDevice->count(), 2);
    EXPECT_EQ(Registers().cbDevice->currentText(), QStringLiteral("plc7"));

    Form->actUndo->trigger();
    EXPECT_EQ(Form->Panel().Devices().size(), 1u);
    EXPECT_EQ(Form->Panel().Devices()[0].Id, QStringLiteral("plc1"));
    EXPECT_EQ(SourceOf("level")->Modbus.Device, QStringLiteral("plc1"));
    // Undoing the one step brings back both the device and level's device id, and the design reads
    // as unmodified again.
    EXPECT_FALSE(Form->Modified());
    Form->actRedo->trigger();
    EXPECT_EQ(Form->Panel().Devices(), Want);
    EXPECT_EQ(SourceOf("level")->Modbus.Device, QStringLiteral("plc7"));
    EXPECT_TRUE(Prompt.Errors().isEmpty()) << Failures().toStdString();
}

TEST_F(ModbusWindowTest, ADeviceAnIndicatorReadsIsNotRemovedAndTheDialogComesBackAsTyped)
{
    OpenDesign(false);
    const std::vector<TDeviceDesign> Before = Form->Panel().Devices();
    const std::size_t Steps = Form->History().Size();
    // This row has no old id, so it is a new device, and plc1 is dropped from the list, but level
    // still reads plc1.
    const std::vector<TDeviceTexts> Typed = {{QString(), QStringLiteral("other"), ClosedUrl, QStringLiteral("1"),
                                              QStringLiteral("1000"), QStringLiteral("1000"), QStringLiteral("0")}};
    Prompt.DevicesAnswers.push_back(Typed);
    // The first answer is refused and the dialog comes back filled with the typed rows. No answer
    // is queued for that second showing.
    Form->actDevices->trigger();  // then cancelled: no answer left
    ASSERT_EQ(Prompt.Errors().size(), 1) << Failures().toStdString();
    EXPECT_TRUE(Prompt.Errors()[0].contains(QStringLiteral("«plc1» читают индикаторы «level»")))
        << Failures().toStdString();
    // Two showings are recorded: the design's list, then the list as typed.
    ASSERT_EQ(Prompt.DevicesShown.size(), 2u);
    EXPECT_EQ(Prompt.DevicesShown[1], Typed);
    EXPECT_EQ(Form->Panel().Devices(), Before);
    EXPECT_EQ(Form->History().Size(), Steps);
    EXPECT_FALSE(Form->Modified());

    // Once level reads nothing, the device may go.
    Form->Panel().SetSource(QStringLiteral("level"), std::nullopt);
    Prompt.DevicesAnswers.push_back(std::vector<TDeviceTexts>{});
    Form->actDevices->trigger();
    EXPECT_TRUE(Form->Panel().Devices().empty());
}

// A bad device row, with the field its message must name and a part of the reason.
struct TBadDevice {
    TDeviceTexts Row;
    const char* Named;
    const char* Says;
};

void PrintTo(const TBadDevice& C, std::ostream* Out)
{
    *Out << C.Row.Id.toStdString() << ' ' << C.Row.Url.toStdString() << ' ' << C.Row.Unit.toStdString() << ' '
         << C.Row.Period.toStdString() << ' ' << C.Row.Timeout.toStdString() << ' ' << C.Row.Gap.toStdString();
}

class BadDeviceTest : public ModbusWindowTest, public ::testing::WithParamInterface<TBadDevice> {};

// Row 1 keeps plc1 unchanged, so the bad row is row 2 and the message names "(строка 2)".
TEST_P(BadDeviceTest, IsToldNamingTheDeviceAndTheFieldAndChangesNothing)
{
    OpenDesign(false);
    const std::vector<TDeviceDesign> Before = Form->Panel().Devices();
    std::vector<TDeviceTexts> Rows = {{QStringLiteral("plc1"), QStringLiteral("plc1"), ClosedUrl, QStringLiteral("1"),
                                       QStringLiteral("100"), QStringLiteral("500"), QStringLiteral("0")},
                                      GetParam().Row};
    Prompt.DevicesAnswers.push_back(Rows);
    Form->actDevices->trigger();
    ASSERT_EQ(Prompt.Errors().size(), 1) << Failures().toStdString();
    const QString Said = Prompt.Errors()[0];
    EXPECT_TRUE(Said.contains(QStringLiteral("(строка 2), поле «%1»").arg(QString::fromUtf8(GetParam().Named))))
        << Said.toStdString();
    EXPECT_TRUE(Said.contains(QString::fromUtf8(GetParam().Says))) << Said.toStdString();
    EXPECT_EQ(Form->Panel().Devices(), Before);
    EXPECT_FALSE(Form->Modified());
}

// The old id is left empty, so each row is a new device.
TDeviceTexts Row(const char* Id, const char* Url, const char* Unit, const char* Period, const char* Timeout,
                 const char* Gap)
{
    return {QString(),
            QString::fromUtf8(Id),
            QString::fromUtf8(Url),
            QString::fromUtf8(Unit),
            QString::fromUtf8(Period),
            QString::fromUtf8(Timeout),
            QString::fromUtf8(Gap)};
}

// In order: a duplicate of row 1's id, an id with a space, a scheme other than Modbus, an unknown
// parity, a word in place of a unit, unit 256, a period of 10, a period too large to fit (its text
// is echoed back), a timeout of 60001, and a gap of 17.
INSTANTIATE_TEST_SUITE_P(
    Fields, BadDeviceTest,
    ::testing::Values(
        TBadDevice{Row("plc1", "modbus+tcp://h", "1", "1000", "1000", "0"), "Id", "строке 1"},
        TBadDevice{Row("plc 2", "modbus+tcp://h", "1", "1000", "1000", "0"), "Id", "не годится"},
        TBadDevice{Row("plc2", "http://h", "1", "1000", "1000", "0"), "Адрес", "modbus+tcp://"},
        TBadDevice{Row("plc2", "modbus+rtu:///dev/ttyS0?parity=X", "1", "1000", "1000", "0"), "Адрес", "parity"},
        TBadDevice{Row("plc2", "modbus+tcp://h", "один", "1000", "1000", "0"), "Unit", "не целое число"},
        TBadDevice{Row("plc2", "modbus+tcp://h", "256", "1000", "1000", "0"), "Unit", "от 0 до 255"},
        TBadDevice{Row("plc2", "modbus+tcp://h", "1", "10", "1000", "0"), "Период, мс", "от 50 до 3600000"},
        TBadDevice{Row("plc2", "modbus+tcp://h", "1", "99999999999", "1000", "0"), "Период, мс", "99999999999"},
        TBadDevice{Row("plc2", "modbus+tcp://h", "1", "1000", "60001", "0"), "Тайм-аут, мс", "от 100 до 60000"},
        TBadDevice{Row("plc2", "modbus+tcp://h", "1", "1000", "1000", "17"), "Зазор", "от 0 до 16"}));

// The broker address is empty, so only devices run. Each device line is an id, "=", then an
// address.
TEST_F(ModbusWindowTest, ADeviceIsReadWithNoBrokerAtTheAddressTheConnectionDialogGives)
{
    StartServer({QStringLiteral("h:0:FF85")});
    OpenDesign(false);
    // A bad line is told naming the field and the line, and nothing runs.
    Connect(QString(), QStringLiteral("plc1=") + Server.Url() + QStringLiteral("\nplc2 tcp://x"));
    ASSERT_EQ(Prompt.Errors().size(), 1);
    EXPECT_TRUE(Prompt.Errors()[0].contains(QStringLiteral("Поле «Адреса устройств», строка 2")))
        << Failures().toStdString();
    EXPECT_FALSE(Form->actDisconnect->isEnabled());
    Prompt.Messages.clear();

    // A device the design lacks is no fault: the list serves every design.
    const QString Urls = QStringLiteral("plc1=%1\nelsewhere=modbus+tcp://127.0.0.1:9").arg(Server.Url());
    Connect(QString(), Urls);
    // The server's register holds 0xFF85, which int16 reads as −123.
    ASSERT_TRUE(WaitFor([&] { return Value("level") == -123; })) << double(Value("level")) << Failures().toStdString();
    EXPECT_EQ(Form->Panel().Quality(QStringLiteral("level")), TValueQuality::Good);
    ASSERT_TRUE(WaitFor([&] { return LinkText().startsWith(QStringLiteral("Устройства Modbus: на связи 1 из 1")); }))
        << LinkText().toStdString();
    // The dialog's device text is kept in the settings file exactly as typed.
    EXPECT_EQ(LoadConnectionSettings().DeviceUrls, Urls);
    // The design keeps its own address: the dialog's is for the run.
    EXPECT_EQ(Form->Panel().Devices()[0].Url, ClosedUrl);
    EXPECT_FALSE(Form->Modified());
    // Changing the register during the run shows up as the new value, 0x0040, which is 64.
    ASSERT_TRUE(Server.Set('h', 0, {0x0040}));
    ASSERT_TRUE(WaitFor([&] { return Value("level") == 64; })) << double(Value("level"));
    EXPECT_TRUE(Prompt.Errors().isEmpty()) << Failures().toStdString();

    // The next dialog is filled from what was kept.
    Form->actDisconnect->trigger();
    Connect(QString(), Urls);
    // Three dialogs have been shown: the refused one, the first run and this one, which is
    // prefilled from the settings.
    ASSERT_EQ(Prompt.ConnectionsShown.size(), 3u);
    EXPECT_EQ(Prompt.ConnectionsShown[2].DeviceUrls, Urls);
}

TEST_F(ModbusWindowTest, WithoutABrokerAnMqttSourceIsToldAndWithOneBothKindsRun)
{
    StartServer({QStringLiteral("h:0:0011")});
    OpenDesign(true);
    // temp reads an MQTT topic, so running devices with no broker is refused naming temp, and
    // nothing starts.
    Connect(QString(), QStringLiteral("plc1=") + Server.Url());
    ASSERT_EQ(Prompt.Errors().size(), 1);
    EXPECT_TRUE(Prompt.Errors()[0].contains(QStringLiteral("«temp»"))) << Failures().toStdString();
    EXPECT_FALSE(Form->actDisconnect->isEnabled());
    Prompt.Messages.clear();

    TMosquittoBroker Broker;
    TTestPublisher Publisher;
    QString Error;
    ASSERT_TRUE(Broker.Start({}, Error)) << Error.toStdString();
    ASSERT_TRUE(Publisher.Connect(Broker.Port(), Error)) << Error.toStdString();
    Connect(Broker.Url(), QStringLiteral("plc1=") + Server.Url());
    ASSERT_TRUE(Publisher.Publish("plant/t", "21", true));
    // 0x0011 gives level 17, while temp takes the published 21; both kinds run in the same
    // session.
    ASSERT_TRUE(WaitFor([&] { return Value("level") == 17 && Value("temp") == 21; }))
        << double(Value("level")) << ' ' << double(Value("temp")) << Failures().toStdString();
    ASSERT_TRUE(WaitFor([&] {
        // With a broker, the link text gives the broker endpoint first, then the device count.
        return LinkText().startsWith(
            QStringLiteral("Подключено: 127.0.0.1:%1, устройства Modbus: на связи 1 из 1").arg(Broker.Port()));
    })) << LinkText().toStdString();
    EXPECT_TRUE(Prompt.Errors().isEmpty()) << Failures().toStdString();
}

// While connected the device sources follow the design: a device read for the first time gets
// its source, and the run's address goes with its device's id.
TEST_F(ModbusWindowTest, TheRunFollowsTheDevicesTheDesignReads)
{
    StartServer({QStringLiteral("h:0:0011")});
    OpenDesign(true);
    // level reads nothing when the run starts, so plc1 is not read until the source is applied.
    Form->Panel().SetSource(QStringLiteral("level"), std::nullopt);
    TMosquittoBroker Broker;
    QString Error;
    ASSERT_TRUE(Broker.Start({}, Error)) << Error.toStdString();
    Connect(Broker.Url(), QStringLiteral("plc1=") + Server.Url());
    ASSERT_TRUE(WaitFor([&] { return LinkText().startsWith(QStringLiteral("Подключено:")); }))
        << LinkText().toStdString();

    ASSERT_TRUE(Form->SelectIndicator(QStringLiteral("level")));
    TypeRegisters("holding", "0", "int16", "ABCD", "", "1", "0");
    Click(Fields().bttApplySource);
    // Applying the source while connected starts reading plc1 at the run's address.
    ASSERT_TRUE(WaitFor([&] { return Value("level") == 17; })) << double(Value("level")) << Failures().toStdString();
    EXPECT_EQ(Form->Panel().Quality(QStringLiteral("level")), TValueQuality::Good);

    // Renamed, the device has no address of the run's: the design's, where nobody answers.
    const std::vector<TDeviceTexts> Rows = {{QStringLiteral("plc1"), QStringLiteral("plc5"), ClosedUrl,
                                             QStringLiteral("1"), QStringLiteral("100"), QStringLiteral("500"),
                                             QStringLiteral("0")}};
    Prompt.DevicesAnswers.push_back(Rows);
    Form->actDevices->trigger();
    // After the rename, the run's address is keyed to plc1, so plc5 falls back to ClosedUrl, and
    // the value goes Offline.
    ASSERT_TRUE(WaitFor([&] { return Form->Panel().Quality(QStringLiteral("level")) == TValueQuality::Offline; }));
    // Back under its old id, the run's address serves it again.
    Form->actUndo->trigger();
    // After undo brings the id back to plc1, the run's address is used again, and the new register
    // value 0x0012 shows as 18.
    ASSERT_TRUE(Server.Set('h', 0, {0x0012}));
    ASSERT_TRUE(WaitFor([&] { return Value("level") == 18; })) << double(Value("level")) << Failures().toStdString();
    EXPECT_TRUE(Prompt.Errors().isEmpty()) << Failures().toStdString();
}
