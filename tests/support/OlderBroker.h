#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// A broker that speaks MQTT 3.1.1 and not MQTT 5: Debian's RabbitMQ with its MQTT plugin, started
// for a test on 127.0.0.1 at free ports (MQTT, its port mapper and its node's own), with its
// database, logs and configuration in a temporary folder, and stopped again. Anonymous clients
// may connect. It takes 10 to 30 s to start.
class TOlderBroker {
public:
    TOlderBroker() = default;
    ~TOlderBroker();
    TOlderBroker(const TOlderBroker&) = delete;
    TOlderBroker& operator=(const TOlderBroker&) = delete;

    // Whether the broker is installed here (RabbitMQ's server program).
    static bool Installed();
    // Starts it; true once it accepts MQTT connections (within 90 s). False with the reason and
    // the broker's output.
    bool Start(QString& Error);
    void Stop();

    int Port() const { return FPort; }
    QString Url() const { return QStringLiteral("mqtt://127.0.0.1:%1").arg(FPort); }

private:
    bool WriteConfig(QString& Error);

    std::unique_ptr<QTemporaryDir> FDir;
    std::unique_ptr<QProcess> FMapper;  // the Erlang port mapper, of this broker's alone
    std::unique_ptr<QProcess> FServer;
    int FPort = 0;
    int FMapperPort = 0;
    int FNodePort = 0;
};
