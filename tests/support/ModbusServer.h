#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <vector>

// A Modbus TCP server of the tests' own (pymodbus, tests/support/modbus_server.py) on 127.0.0.1 at
// a free port, stopped with the object. Tables 'h', 'i', 'c', 'd' hold 1,000 zeros from address 0
// and what Set gives; a read over a refused address gets "illegal data address"; every read it
// got is counted. Silent: it accepts connections and never answers.
class TModbusServer {
public:
    struct TConfig {
        bool Silent = false;
        QStringList Refused;  // "h:20"
        QStringList Values;   // "h:0:FF85,0102": words from an address, in hex
        QString SerialPath;   // not empty: RTU on this serial line (19200 8N1) instead of TCP
    };

    TModbusServer() = default;
    ~TModbusServer();
    TModbusServer(const TModbusServer&) = delete;
    TModbusServer& operator=(const TModbusServer&) = delete;

    bool Start(const TConfig& Config, QString& Error);
    // Killed at once (no goodbye to its clients), and started again on the same port.
    void Kill();
    bool Restart(QString& Error);
    // Stopped (SIGSTOP) or let go on: a stopped server keeps its connections and accepts new ones
    // in the kernel, and answers nothing, as a hung device does.
    void Pause(bool Paused);
    // Sets words from Address on a running server and waits until it took them.
    bool Set(char Table, int Address, const std::vector<quint16>& Words);

    int Port() const { return FPort; }
    QString Url() const { return QStringLiteral("modbus+tcp://127.0.0.1:%1").arg(FPort); }
    // The reads served since the start (the restarts' included): "h 0 3" each.
    int Reads();
    QStringList ReadLog();

private:
    bool Launch(QString& Error);
    void Drain();

    TConfig FConfig;
    QProcess FProcess;
    int FPort = 0;
    QStringList FReads;
    int FSetAnswers = 0;
    QByteArray FPending;
};
