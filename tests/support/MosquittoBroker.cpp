/*
 * Runs a mosquitto broker for a test out of a temporary folder. Start makes the folder, a test CA
 * when TLS is wanted, and free ports, and writes mosquitto.conf (plus security.json and passwd
 * when asked for). Launch then starts the program and polls the listeners until they accept. Stop
 * ends the process but keeps the folder and the ports, so Restart can launch the same
 * configuration on the same ports, while a new Start throws the old folder away.
 */
#include "support/MosquittoBroker.h"

#include "support/LocalServer.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <unistd.h>

using namespace localserver;

namespace {

constexpr const char* Program = "/usr/sbin/mosquitto";
constexpr const char* SecurityPlugin = "/usr/lib/x86_64-linux-gnu/mosquitto_dynamic_security.so";

// Waits up to 30 s. A timeout, a crash or a nonzero exit all count as failure, and the merged
// output of the program goes into Error.
bool Run(const QString& Command, const QStringList& Arguments, const QString& Folder, QString& Error)
{
    QProcess P;
    P.setWorkingDirectory(Folder);
    P.setProcessChannelMode(QProcess::MergedChannels);
    P.start(Command, Arguments);
    if (!P.waitForFinished(30000) || P.exitStatus() != QProcess::NormalExit || P.exitCode() != 0) {
        Error =
            QStringLiteral("%1 %2 failed: %3").arg(Command, Arguments.join(' '), QString::fromLocal8Bit(P.readAll()));
        return false;
    }
    return true;
}

}  // namespace

bool MakeTestCa(const QString& Dir, QString& Error)
{
    const QString Ext = Dir + QStringLiteral("/server.ext");
    if (!WriteFile(Ext, "subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n")) {
        Error = QStringLiteral("cannot write ") + Ext;
        return false;
    }
    const QString Key = QStringLiteral("-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes ");
    const QString Steps[] = {
        QStringLiteral("req -x509 ") + Key + QStringLiteral("-keyout ca.key -out ca.crt -days 2 -subj /CN=test-ca"),
        QStringLiteral("req ") + Key + QStringLiteral("-keyout server.key -out server.csr -subj /CN=127.0.0.1"),
        QStringLiteral("x509 -req -in server.csr -CA ca.crt -CAkey ca.key -CAcreateserial -out server.crt -days 2 "
                       "-extfile server.ext"),
    };
    // The steps must run in this order, since the CA key and certificate have to exist before the
    // server request is signed. The first failing step ends the chain with its Error.
    for (const QString& Step : Steps) {
        if (!Run(QStringLiteral("openssl"), Step.split(QLatin1Char(' ')), Dir, Error))
            return false;
    }
    return true;
}

TMosquittoBroker::~TMosquittoBroker()
{
    Stop();
}

QString TMosquittoBroker::Folder() const
{
    // Before the first Start this is empty, so CaFile and the other derived paths then begin with
    // a bare slash.
    return FDir ? FDir->path() : QString();
}

QString TMosquittoBroker::CaFile() const
{
    return Folder() + QStringLiteral("/ca.crt");
}

QString TMosquittoBroker::Log() const
{
    QFile F(Folder() + QStringLiteral("/mosquitto.log"));
    // Only the last 4000 bytes are kept, so an error text that embeds the log stays short. A
    // missing log gives an empty string.
    return F.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(F.readAll().right(4000)) : QString();
}

QString TMosquittoBroker::Url(const QString& User, bool Tls) const
{
    const QString Login = User.isEmpty() ? QString() : User + QLatin1Char('@');
    return QLatin1String(Tls ? "mqtts://" : "mqtt://") + Login + QStringLiteral("127.0.0.1:")
         + QString::number(Tls ? FTlsPort : FPort);
}

bool TMosquittoBroker::Running() const
{
    return FProcess && FProcess->state() == QProcess::Running;
}

bool TMosquittoBroker::WriteConfig(const TConfig& Config, QString& Error)
{
    const QString Dir = Folder();
    // Persistence is off, so every launch starts with no stored state. All these log types go to
    // mosquitto.log, which Log reads.
    QByteArray Text = "persistence false\nlog_dest file " + (Dir + "/mosquitto.log").toLocal8Bit()
                    + "\nlog_type error\nlog_type warning\nlog_type notice\nlog_type information\n";
    // Started as root, the broker would drop to a user that cannot read this folder.
    if (geteuid() == 0)
        Text += "user root\n";
    // The password file is named here but is written only after this file, by the loop at the end.
    Text += Config.Users.empty() ? "allow_anonymous true\n"
                                 : "allow_anonymous false\npassword_file " + (Dir + "/passwd").toLocal8Bit() + "\n";
    if (Config.MaxQueued >= 0)
        Text += "max_queued_messages " + QByteArray::number(Config.MaxQueued) + "\n";
    // By default the plugin denies subscribing. The anonymous group gets one role whose ACLs allow
    // subscribing to each pattern, while publishing and receiving stay allowed.
    if (!FSubscribeOnly.isEmpty()) {
        QJsonArray Acls;
        for (const QString& P : FSubscribeOnly)
            Acls.append(QJsonObject{{"acltype", "subscribePattern"}, {"topic", P}, {"allow", true}});
        const QJsonObject Security{
            {"defaultACLAccess", QJsonObject{{"publishClientSend", true},
                                             {"publishClientReceive", true},
                                             {"subscribe", false},
                                             {"unsubscribe", true}}},
            {"clients", QJsonArray()},
            {"groups", QJsonArray{QJsonObject{{"groupname", "anonymous"},
                                              {"roles", QJsonArray{QJsonObject{{"rolename", "subscriber"}}}}}}},
            {"roles", QJsonArray{QJsonObject{{"rolename", "subscriber"}, {"acls", Acls}}}},
            {"anonymousGroup", "anonymous"}};
        if (!WriteFile(Dir + QStringLiteral("/security.json"), QJsonDocument(Security).toJson())) {
            Error = QStringLiteral("cannot write the broker's access control in ") + Dir;
            return false;
        }
        Text += QByteArray("plugin ") + SecurityPlugin + "\nplugin_opt_config_file "
              + (Dir + "/security.json").toLocal8Bit() + "\n";
    }
    Text += "listener " + QByteArray::number(FPort) + " 127.0.0.1\n";
    if (Config.Tls)
        Text += "listener " + QByteArray::number(FTlsPort) + " 127.0.0.1\ncafile " + CaFile().toLocal8Bit()
              + "\ncertfile " + (Dir + "/server.crt").toLocal8Bit() + "\nkeyfile " + (Dir + "/server.key").toLocal8Bit()
              + "\n";
    if (!WriteFile(Dir + QStringLiteral("/mosquitto.conf"), Text)) {
        Error = QStringLiteral("cannot write the broker's configuration in ") + Dir;
        return false;
    }
    // mosquitto_passwd runs in batch mode. Only the first user gets -c, which creates the file;
    // later users are added to it.
    for (std::size_t I = 0; I < Config.Users.size(); ++I) {
        QStringList Arguments = {QStringLiteral("-b"), QStringLiteral("passwd"), Config.Users[I].first,
                                 Config.Users[I].second};
        if (I == 0)
            Arguments.prepend(QStringLiteral("-c"));
        if (!Run(QStringLiteral("mosquitto_passwd"), Arguments, Dir, Error))
            return false;
    }
    return true;
}

bool TMosquittoBroker::Start(const TConfig& Config, QString& Error)
{
    // Replacing FDir afterwards removes the previous folder.
    Stop();
    FDir = std::make_unique<QTemporaryDir>();
    if (!FDir->isValid()) {
        Error = QStringLiteral("no temporary folder");
        return false;
    }
    if (Config.Tls && !MakeTestCa(Folder(), Error))
        return false;
    // Another program may take a free port between the look and the start: try a few.
    for (int Attempt = 0; Attempt < 5; ++Attempt) {
        FPort = FreePort();
        FTlsPort = Config.Tls ? FreePort() : 0;
        // Port 0 means no port was free, and equal ports would make the two listeners clash.
        // Without TLS, FTlsPort is 0 and always differs from a found port. A failed WriteConfig
        // also just moves on to the next attempt.
        if (FPort == 0 || FTlsPort == FPort || !WriteConfig(Config, Error))
            continue;
        if (Launch(Error))
            return true;
    }
    return false;
}

bool TMosquittoBroker::Restart(QString& Error)
{
    // Stop keeps FDir, so Launch reuses mosquitto.conf with the old ports. Each failed Launch has
    // already stopped its process, and the last Error is the one returned.
    Stop();
    // The ports were ours a moment ago; the broker reuses them, but give it a few tries.
    for (int Attempt = 0; Attempt < 10; ++Attempt) {
        if (Launch(Error))
            return true;
        QThread::msleep(200);
    }
    return false;
}

bool TMosquittoBroker::Launch(QString& Error)
{
    FProcess = std::make_unique<QProcess>();
    FProcess->setProcessChannelMode(QProcess::MergedChannels);
    FProcess->start(QString::fromLatin1(Program), {QStringLiteral("-c"), Folder() + QStringLiteral("/mosquitto.conf")});
    // Polls every 20 ms for up to 10 s and stops early if the process exits. Success needs both
    // listeners, the TLS one only when FTlsPort is set.
    const QDeadlineTimer Deadline(10000);
    while (!Deadline.hasExpired()) {
        if (FProcess->state() == QProcess::NotRunning)
            break;
        if (Accepts(FPort) && (FTlsPort == 0 || Accepts(FTlsPort)))
            return true;
        QThread::msleep(20);
    }
    // A short wait lets an exiting process finish, so that its output can be read into the message
    // next to the log tail.
    FProcess->waitForFinished(100);
    Error = QStringLiteral("mosquitto did not start on 127.0.0.1:%1: %2\n%3")
                .arg(FPort)
                .arg(QString::fromLocal8Bit(FProcess->readAll()), Log());
    Stop();
    return false;
}

void TMosquittoBroker::Stop()
{
    if (!FProcess)
        return;
    // Sends SIGTERM first and kills after 5 s. The object is dropped either way, so Running then
    // reports false.
    if (FProcess->state() != QProcess::NotRunning) {
        FProcess->terminate();
        if (!FProcess->waitForFinished(5000)) {
            FProcess->kill();
            FProcess->waitForFinished(5000);
        }
    }
    FProcess.reset();
}
