// The dialogs behind the prompt's device list and connection: what they are filled with comes
// back as typed, and a renamed row keeps the id it came with.
#include "prompts/ConnectDialog.h"
#include "prompts/DeviceListDialog.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

TEST(DeviceListDialogTest, RowsComeBackAsTypedAndARenamedRowKeepsItsOldId)
{
    // Each entry holds an old id, an id, a URL and four numeric fields as text; old id equals id,
    // as for devices loaded from an existing list.
    const std::vector<TDeviceTexts> Given = {
        {QStringLiteral("plc1"), QStringLiteral("plc1"), QStringLiteral("modbus+tcp://10.0.0.5:502"),
         QStringLiteral("3"), QStringLiteral("250"), QStringLiteral("400"), QStringLiteral("2")},
        {QStringLiteral("meter"), QStringLiteral("meter"), QStringLiteral("modbus+rtu:///dev/ttyUSB0"),
         QStringLiteral("1"), QStringLiteral("1000"), QStringLiteral("1000"), QStringLiteral("0")}};
    TDeviceListDialog Dialog(Given);
    EXPECT_EQ(Dialog.windowTitle(), QStringLiteral("Устройства Modbus"));
    EXPECT_EQ(Dialog.Devices(), Given);

    // Editing the id cell directly must change Id but leave OldId at plc1, so a rename can be told
    // apart from a new device.
    Dialog.Table->item(0, TDeviceListDialog::colId)->setText(QStringLiteral("plc7"));
    // The current row decides what Remove deletes: row 1 (meter) goes, so the renamed row stays at
    // index 0 and the added one lands at index 1.
    Dialog.Table->setCurrentCell(1, TDeviceListDialog::colUrl);
    Dialog.bttRemove->click();
    Dialog.bttAdd->click();
    const std::vector<TDeviceTexts> Now = Dialog.Devices();
    ASSERT_EQ(Now.size(), 2u);
    EXPECT_EQ(Now[0].OldId, QStringLiteral("plc1"));
    EXPECT_EQ(Now[0].Id, QStringLiteral("plc7"));
    EXPECT_EQ(Now[0].Period, QStringLiteral("250"));
    // An added row is new (no old id) and starts from the defaults.
    EXPECT_TRUE(Now[1].OldId.isEmpty());
    EXPECT_FALSE(Now[1].Id.isEmpty());
    EXPECT_TRUE(Now[1].Url.startsWith(QStringLiteral("modbus+tcp://")));
    EXPECT_EQ(Now[1].Period, QStringLiteral("1000"));
}

TEST(ConnectDialogTest, TheDevicesAddressesComeBackWithTheOtherSettings)
{
    // Only the URL, the remember flag and the device URL lines are checked below; the two empty
    // strings are passed through untouched.
    TConnectionRequest Given{QStringLiteral("mqtt://broker"),
                             QStringLiteral("op"),
                             QString(),
                             QString(),
                             true,
                             QStringLiteral("plc1=modbus+tcp://10.0.0.5:502")};
    TConnectDialog Dialog(Given);
    EXPECT_EQ(Dialog.edDeviceUrls->toPlainText(), Given.DeviceUrls);
    Dialog.edDeviceUrls->setPlainText(QStringLiteral("plc1=modbus+tcp://a:1\nplc2=modbus+tcp://b:2\n"));
    const TConnectionRequest Out = Dialog.Request();
    // The trailing newline typed into the editor is dropped from what comes back.
    EXPECT_EQ(Out.DeviceUrls, QStringLiteral("plc1=modbus+tcp://a:1\nplc2=modbus+tcp://b:2"));
    EXPECT_EQ(Out.Url, Given.Url);
    EXPECT_TRUE(Out.Remember);
}
