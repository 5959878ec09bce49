#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <utility>
#include <vector>

// A test CA made with the openssl program: ca.crt and ca.key in Dir, and a certificate for
// 127.0.0.1 signed by it (server.crt, server.key). False with the reason.
bool MakeTestCa(const QString& Dir, QString& Error);

// Debian's mosquitto started for a test, a benchmark or a soak run: on 127.0.0.1 at a free port,
// with a configuration, password file and certificates of its own in a temporary folder, and
// stopped again. It can be stopped and started again on the same port.
class TMosquittoBroker {
public:
    struct TConfig {
        // Users with passwords; none: anonymous clients are allowed.
        std::vector<std::pair<QString, QString>> Users;
        // A second listener that speaks TLS with a certificate of a test CA (CaFile()).
        bool Tls = false;
        // Messages the broker holds for a slow client before it drops them; 0: no limit, -1: its own.
        int MaxQueued = -1;
    };

    TMosquittoBroker() = default;
    ~TMosquittoBroker();
    TMosquittoBroker(const TMosquittoBroker&) = delete;
    TMosquittoBroker& operator=(const TMosquittoBroker&) = delete;

    // Writes the configuration and starts the broker; true once it accepts connections (within
    // 10 s). False with the reason and the broker's log.
    bool Start(const TConfig& Config, QString& Error);
    // From the next Start, anonymous clients may subscribe only to topics these patterns match:
    // any other subscription is refused in the SUBACK (the broker's access control plugin decides
    // it; an acl_file only withholds the messages). Empty, as at first: no such check.
    void SetSubscribeOnly(const QStringList& Patterns) { FSubscribeOnly = Patterns; }
    void Stop();
    // Starts it again on the same ports.
    bool Restart(QString& Error);
    bool Running() const;

    int Port() const { return FPort; }
    int TlsPort() const { return FTlsPort; }
    QString CaFile() const;
    QString Folder() const;
    QString Log() const;
    // mqtt://[User@]127.0.0.1:Port, or mqtts:// with the TLS port.
    QString Url(const QString& User = QString(), bool Tls = false) const;

private:
    bool Launch(QString& Error);
    bool WriteConfig(const TConfig& Config, QString& Error);

    std::unique_ptr<QTemporaryDir> FDir;
    std::unique_ptr<QProcess> FProcess;
    int FPort = 0;
    int FTlsPort = 0;
    QStringList FSubscribeOnly;
};
