/*
 * Runs a Python Modbus server script as a child process. Start picks a free TCP port, or a serial
 * path when one is set. Launch builds the arguments and waits for the script's "ready" line.
 * Standard output builds up in FPending, and Drain turns its lines into the read log ("R …") and a
 * count of "set" answers, which Set waits on. Kill, Restart and Pause act on the running process.
 */
#include "support/ModbusServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QThread>

#include <csignal>

#include <sys/prctl.h>

namespace {

int FreeModbusPort()
{
    QTcpServer Server;
    if (!Server.listen(QHostAddress::LocalHost, 0))
        return 0;
    return Server.serverPort();
}

QString ScriptPath()
{
    // Fixed at build time from SCOPEBENCH_SOURCE_DIR.
    return QStringLiteral(SCOPEBENCH_SOURCE_DIR "/tests/support/modbus_server.py");
}

}  // namespace

TModbusServer::~TModbusServer()
{
    Kill();
}

bool TModbusServer::Start(const TConfig& Config, QString& Error)
{
    FConfig = Config;
    // −1 marks a serial path; Launch then passes the path instead of a port number.
    FPort = Config.SerialPath.isEmpty() ? FreeModbusPort() : -1;
    if (FPort == 0) {
        Error = QStringLiteral("no free port");
        return false;
    }
    return Launch(Error);
}

bool TModbusServer::Launch(QString& Error)
{
    QStringList Args{ScriptPath(), FPort > 0 ? QString::number(FPort) : FConfig.SerialPath};
    if (FConfig.Silent)
        Args << QStringLiteral("--silent");
    for (const QString& R : FConfig.Refused)
        Args << QStringLiteral("--refuse") << R;
    for (const QString& V : FConfig.Values)
        Args << QStringLiteral("--set") << V;
    FPending.clear();
    FProcess.setProcessChannelMode(QProcess::SeparateChannels);
    // Standard error is appended to the file named by MODBUS_SERVER_LOG, or discarded when that is
    // unset.
    FProcess.setStandardErrorFile(qEnvironmentVariableIsSet("MODBUS_SERVER_LOG")
                                      ? qEnvironmentVariable("MODBUS_SERVER_LOG")
                                      : QProcess::nullDevice(),
                                  QIODevice::Append);
    // A parent killed outright (a test or a benchmark's child that hangs) takes its server along.
    FProcess.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
    FProcess.start(QStringLiteral("/usr/bin/python3"), Args);
    if (!FProcess.waitForStarted(10000)) {
        Error = QStringLiteral("python3 did not start");
        return false;
    }
    // The script then has 20 s to print "ready\n". Anything it prints after that stays in FPending
    // for Drain.
    const QDeadlineTimer Deadline(20000);
    while (!Deadline.hasExpired()) {
        FProcess.waitForReadyRead(100);
        FPending += FProcess.readAllStandardOutput();
        if (const qsizetype At = FPending.indexOf("ready\n"); At >= 0) {
            FPending.remove(0, At + 6);
            return true;
        }
        // A script that exits early ends the wait, and its output goes into Error.
        if (FProcess.state() == QProcess::NotRunning)
            break;
    }
    Error = QStringLiteral("the Modbus server did not start: ") + QString::fromUtf8(FPending);
    FProcess.kill();
    FProcess.waitForFinished(5000);
    return false;
}

void TModbusServer::Kill()
{
    if (FProcess.state() == QProcess::NotRunning)
        return;
    // Output is drained before the kill so the reads logged so far are kept.
    Drain();
    FProcess.kill();
    FProcess.waitForFinished(5000);
}

bool TModbusServer::Restart(QString& Error)
{
    Kill();
    return Launch(Error);
}

void TModbusServer::Pause(bool Paused)
{
    // SIGSTOP freezes the server with its sockets still open; SIGCONT resumes it.
    if (FProcess.state() != QProcess::NotRunning)
        ::kill(pid_t(FProcess.processId()), Paused ? SIGSTOP : SIGCONT);
}

void TModbusServer::Drain()
{
    FPending += FProcess.readAllStandardOutput();
    qsizetype Line = 0;
    while ((Line = FPending.indexOf('\n')) >= 0) {
        const QByteArray Text = FPending.left(Line);
        FPending.remove(0, Line + 1);
        if (Text.startsWith("R "))
            FReads.append(QString::fromLatin1(Text.mid(2)));
        else if (Text == "set")
            ++FSetAnswers;
    }
}

bool TModbusServer::Set(char Table, int Address, const std::vector<quint16>& Words)
{
    // The line is the table letter, the decimal address and the words in hex. For example, 'h', 10
    // and {255, 16} give "h 10 ff 10".
    QByteArray Line = QByteArray(1, Table) + ' ' + QByteArray::number(Address);
    for (quint16 W : Words)
        Line += ' ' + QByteArray::number(W, 16);
    Line += '\n';
    Drain();
    // Counting answers rather than keeping a flag means an earlier "set" answer cannot satisfy
    // this call. The wait lasts at most 10 s.
    const int Before = FSetAnswers;
    FProcess.write(Line);
    const QDeadlineTimer Deadline(10000);
    while (FSetAnswers == Before && !Deadline.hasExpired()) {
        QCoreApplication::processEvents();
        QThread::msleep(2);
        Drain();
    }
    return FSetAnswers > Before;
}

int TModbusServer::Reads()
{
    // What the server said while no event loop ran here.
    for (int I = 0; I < 50 && FProcess.waitForReadyRead(20); ++I)
        Drain();
    // Waits at most 50 × 20 ms, then drains whatever is left.
    Drain();
    return int(FReads.size());
}

QStringList TModbusServer::ReadLog()
{
    Drain();
    return FReads;
}
