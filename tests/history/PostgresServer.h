#pragma once

#include <QString>
#include <QTemporaryDir>

// A PostgreSQL 15 server of the tests' own: initdb in a temporary folder as an unprivileged user
// (nobody when the tests run as root), listening on 127.0.0.1 at a free port, stopped when it goes.
class TPostgresServer {
public:
    TPostgresServer();
    ~TPostgresServer();
    TPostgresServer(const TPostgresServer&) = delete;
    TPostgresServer& operator=(const TPostgresServer&) = delete;

    // Empty when running; otherwise why not.
    QString Problem() const { return FProblem; }
    QString Url() const;  // postgresql://scopebench@127.0.0.1:PORT/postgres
    bool Stop();
    bool Start();

private:
    bool Run(const QStringList& Command);

    QTemporaryDir FDir;
    quint16 FPort = 0;
    QString FProblem;
    bool FRunning = false;
};
