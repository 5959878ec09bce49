// The window's password from the desktop's secret store, on a keyring of the test's own
// (tests/secrets/WithKeyring.sh).
#include "design/DesignFile.h"
#include "secrets/PasswordStore.h"
#include "support/MosquittoBroker.h"
#include "support/TestPictures.h"
#include "operator/window/PanelWindow.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// A broker is started that accepts only the user "panel" with the password "kept".
TEST(PanelWindowStore, PasswordTheWorkbenchRememberedLogsIn)
{
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    ASSERT_TRUE(WriteBytes(Dir.filePath("panel.jpg"), EncodeJpeg(SmoothPicture(200, 100), 90, false)));
    TScopeDesign D;
    D.Picture = Dir.filePath("panel.jpg");
    TIndicatorDesign I;
    I.Id = QStringLiteral("p1");
    I.Kind = skLine;
    I.Source = TSourceDesign{QStringLiteral("plant/p1"), QString(), 0};
    D.Indicators = {I};
    TDesignError DesignError;
    ASSERT_TRUE(SaveDesign(D, Dir.filePath("panel.scope"), DesignError)) << DesignError.Message.toStdString();

    TMosquittoBroker Broker;
    QString Error;
    // The user list holds just "panel" with "kept"; the other two start settings are passed as
    // they stand.
    ASSERT_TRUE(Broker.Start({{{QStringLiteral("panel"), QStringLiteral("kept")}}, false, -1}, Error))
        << Error.toStdString();
    TPanelOptions Options;
    Options.Design = Dir.filePath("panel.scope");
    Options.Mqtt = Broker.Url(QStringLiteral("panel"));
    const std::optional<TMqttEndpoint> Endpoint = ParseMqttUrl(Options.Mqtt, Error);
    ASSERT_TRUE(Endpoint) << Error.toStdString();
    // Clearing the environment password means the secret store is the only place the window can
    // get one from.
    qunsetenv("SCOPEBENCH_MQTT_PASSWORD");

    // Nothing kept: the broker refuses, and the line says so. Then the kept password gets in.
    const struct {
        const char* Name;
        bool Kept;
        QString Says;
    } Rows[] = {
        {"NothingKept", false, QStringLiteral("Вход отклонён брокером 127.0.0.1:%1").arg(Broker.Port())},
        {"Kept", true, QStringLiteral("Подключено: 127.0.0.1:%1").arg(Broker.Port())},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        if (Row.Kept) {
            // The password is stored only on the second pass, so the first pass shows the refused
            // login with nothing stored.
            ASSERT_TRUE(StorePassword(PasswordKey(*Endpoint), QStringLiteral("kept"), Error)) << Error.toStdString();
        }
        QString Text;
        QTextStream Out(&Text);
        TPanelWindow W(Options, Out, Out);
        ASSERT_TRUE(W.OpenDesign(Options.Design, Error)) << Error.toStdString();
        // Polls for up to 15 s in 10 ms steps, processing events so the window's connection can
        // move forward between checks.
        const QDeadlineTimer Deadline(15000);
        while (!W.StatusText().contains(Row.Says) && !Deadline.hasExpired()) {
            QCoreApplication::processEvents();
            QThread::msleep(10);
        }
        EXPECT_TRUE(W.StatusText().contains(Row.Says)) << W.StatusText().toStdString();
        // The window's output must never contain the password itself.
        EXPECT_FALSE(Text.contains(QStringLiteral("kept")));
    }
    // Removes the stored password so the test leaves no entry behind in the keyring.
    EXPECT_TRUE(ForgetPassword(PasswordKey(*Endpoint), Error)) << Error.toStdString();
}

}  // namespace
