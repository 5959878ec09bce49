/*
 * Starts RabbitMQ with its MQTT plugin for a test. Start checks the install, takes three free
 * ports and a temporary folder, writes the configuration and plugin list, and starts a private
 * epmd. It then starts the server with an environment that points its files and ports at the
 * folder, and polls the MQTT port. Stop kills the server and then its mapper.
 */
#include "support/OlderBroker.h"

#include "support/LocalServer.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThread>

using namespace localserver;

namespace {

const QString ServerProgram = QStringLiteral("/usr/lib/rabbitmq/bin/rabbitmq-server");

// Kills at once and waits up to 10 s. A null pointer is left alone and the pointer is reset
// afterwards, so a second call does nothing.
void End(std::unique_ptr<QProcess>& Process)
{
    if (!Process)
        return;
    Process->kill();
    Process->waitForFinished(10000);
    Process.reset();
}

}  // namespace

TOlderBroker::~TOlderBroker()
{
    Stop();
}

bool TOlderBroker::Installed()
{
    return QFileInfo(ServerProgram).isExecutable() && !QStandardPaths::findExecutable("epmd").isEmpty();
}

bool TOlderBroker::WriteConfig(QString& Error)
{
    const QByteArray Config = QByteArrayLiteral("listeners.tcp = none\n") + "mqtt.listeners.tcp.1 = 127.0.0.1:"
                            + QByteArray::number(FPort) + "\n" + "mqtt.allow_anonymous = true\nloopback_users = none\n";
    if (WriteFile(FDir->filePath("rabbitmq.conf"), Config)
        && WriteFile(FDir->filePath("enabled_plugins"), "[rabbitmq_mqtt].\n"))
        return true;
    Error = QStringLiteral("cannot write the broker's configuration in %1").arg(FDir->path());
    return false;
}

bool TOlderBroker::Start(QString& Error)
{
    if (!Installed()) {
        Error = QStringLiteral("RabbitMQ (rabbitmq-server) is not installed");
        return false;
    }
    FDir = std::make_unique<QTemporaryDir>();
    FPort = FreePort();
    FMapperPort = FreePort();
    FNodePort = FreePort();
    // A port of 0 means none was free. WriteConfig fills Error itself, so the generic text covers
    // only a bad folder or port.
    if (!FDir->isValid() || !FPort || !FMapperPort || !FNodePort || !WriteConfig(Error)) {
        if (Error.isEmpty())
            Error = QStringLiteral("no temporary folder or free port for the broker");
        return false;
    }
    // A port mapper of its own, in the foreground, so that stopping it leaves none behind.
    FMapper = std::make_unique<QProcess>();
    FMapper->setProcessChannelMode(QProcess::MergedChannels);
    FMapper->start(QStringLiteral("epmd"), {QStringLiteral("-port"), QString::number(FMapperPort)});
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    const auto In = [&](const char* Name) { return FDir->filePath(QString::fromLatin1(Name)); };
    Env.insert("HOME", FDir->path());
    Env.insert("RABBITMQ_MNESIA_BASE", In("db"));
    Env.insert("RABBITMQ_LOG_BASE", In("log"));
    Env.insert("RABBITMQ_CONFIG_FILE", In("rabbitmq.conf"));
    Env.insert("RABBITMQ_ENABLED_PLUGINS_FILE", In("enabled_plugins"));
    Env.insert("RABBITMQ_PID_FILE", In("pid"));
    // The MQTT port is part of the node name, so brokers started side by side get distinct names.
    Env.insert("RABBITMQ_NODENAME", QStringLiteral("scopebench%1@localhost").arg(FPort));
    Env.insert("RABBITMQ_DIST_PORT", QString::number(FNodePort));
    Env.insert("ERL_EPMD_PORT", QString::number(FMapperPort));
    // The server program then runs the Erlang machine in its own process, with no shell of its
    // own in between that would outlive a kill.
    Env.insert("RUNNING_UNDER_SYSTEMD", "1");
    FServer = std::make_unique<QProcess>();
    FServer->setProcessEnvironment(Env);
    FServer->setProcessChannelMode(QProcess::MergedChannels);
    FServer->start(ServerProgram, {});
    const QDeadlineTimer Deadline(90000);
    // Polls every 200 ms for up to 90 s and stops early if the server exits. Accepts is asked once
    // more after the loop, so a port that opened right at the deadline still counts.
    while (!Deadline.hasExpired() && FServer->state() != QProcess::NotRunning && !Accepts(FPort))
        QThread::msleep(200);
    if (Accepts(FPort))
        return true;
    FServer->waitForFinished(100);
    Error = QStringLiteral("RabbitMQ did not accept MQTT connections on %1: %2")
                .arg(FPort)
                .arg(QString::fromLocal8Bit(FServer->readAll().right(4000)));
    Stop();
    return false;
}

void TOlderBroker::Stop()
{
    // The server is ended before the mapper it registered with.
    End(FServer);
    End(FMapper);
}
