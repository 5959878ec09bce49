/*
 * Starts a PostgreSQL 15 server for the tests. The constructor runs initdb in FDir, picks a free
 * local port and starts the server with pg_ctl, and the destructor stops it. The first failed step
 * leaves its text in FProblem and ends setup. Every command goes through Run, which, when the
 * process is root, runs it as nobody via runuser, except chown.
 */
#include "PostgresServer.h"

#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>

#include <unistd.h>

namespace {

const QString Bin = QStringLiteral("/usr/lib/postgresql/15/bin/");

// Binding to port 0 lets the system choose an unused port; the listener closes when Server leaves
// scope, which frees the number for PostgreSQL. If listen fails, 0 is returned.
quint16 FreePort()
{
    QTcpServer Server;
    return Server.listen(QHostAddress::LocalHost, 0) ? Server.serverPort() : 0;
}

}  // namespace

TPostgresServer::TPostgresServer()
{
    if (!QFileInfo::exists(Bin + "initdb")) {
        FProblem = QStringLiteral("PostgreSQL 15 is not installed");
        return;
    }
    // The server refuses to run as root: its folder belongs to nobody then.
    if (::geteuid() == 0 && !Run({"chown", "-R", "nobody", FDir.path()})) {
        FProblem = QStringLiteral("chown failed");
        return;
    }
    // Trust authentication for user scopebench lets Url connect without a password.
    if (!Run({Bin + "initdb", "-D", FDir.filePath("data"), "-U", "scopebench", "--auth=trust", "-E", "UTF8",
              "--no-sync", "--locale=C"})) {
        FProblem = QStringLiteral("initdb failed");
        return;
    }
    FPort = FreePort();
    if (!Start())
        FProblem = QStringLiteral("the server did not start");
}

TPostgresServer::~TPostgresServer()
{
    Stop();
}

QString TPostgresServer::Url() const
{
    return QStringLiteral("postgresql://scopebench@127.0.0.1:%1/postgres").arg(FPort);
}

bool TPostgresServer::Start()
{
    // Puts the Unix socket in FDir and turns off fsync, synchronous commit and full-page writes,
    // giving up crash safety for speed.
    const QString Options = QStringLiteral("-p %1 -k %2 -c listen_addresses=127.0.0.1 -c fsync=off "
                                           "-c synchronous_commit=off -c full_page_writes=off")
                                .arg(FPort)
                                .arg(FDir.path());
    // -w makes pg_ctl wait up to 30 s for the server; FRunning tells Stop whether there is
    // anything to stop.
    FRunning = Run({Bin + "pg_ctl", "-D", FDir.filePath("data"), "-o", Options, "-l", FDir.filePath("log"), "-w", "-t",
                    "30", "start"});
    return FRunning;
}

bool TPostgresServer::Stop()
{
    // Nothing was started, so there is nothing to stop, which counts as success.
    if (!FRunning)
        return true;
    FRunning = !Run({Bin + "pg_ctl", "-D", FDir.filePath("data"), "-m", "fast", "-w", "-t", "30", "stop"});
    return !FRunning;
}

bool TPostgresServer::Run(const QStringList& Command)
{
    QStringList Args = Command;
    QString Program = Args.takeFirst();
    // chown stays as root, since it is what hands the folder to nobody.
    if (::geteuid() == 0 && Program != QLatin1String("chown")) {
        Args = QStringList{"-u", "nobody", "--", Program} + Args;
        Program = QStringLiteral("runuser");
    }
    QProcess P;
    P.setWorkingDirectory(FDir.path());
    // Merged output lets the failure message show stdout and stderr together.
    P.setProcessChannelMode(QProcess::MergedChannels);
    P.start(Program, Args);
    const bool Done = P.waitForFinished(60000);
    // A timeout after 60 s, a crash or a nonzero exit code all count as failure.
    if (!Done || P.exitStatus() != QProcess::NormalExit || P.exitCode() != 0) {
        fprintf(stderr, "%s: %s\n", qPrintable(Program), P.readAll().constData());
        return false;
    }
    return true;
}
