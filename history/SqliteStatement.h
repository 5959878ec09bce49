#pragma once

#include <QString>

#include <sqlite3.h>

#include <optional>

// One prepared statement, finalized when it goes. Binds and reads by 1-based (bind) and 0-based
// (column) index, as SQLite counts them.
class TSqliteStatement {
public:
    TSqliteStatement() = default;
    TSqliteStatement(sqlite3* Db, const char* Sql);
    ~TSqliteStatement();
    TSqliteStatement(TSqliteStatement&& Other) noexcept;
    TSqliteStatement& operator=(TSqliteStatement&& Other) noexcept;
    TSqliteStatement(const TSqliteStatement&) = delete;
    TSqliteStatement& operator=(const TSqliteStatement&) = delete;

    bool Ok() const { return FStatement != nullptr; }
    int PrepareCode() const { return FPrepareCode; }

    TSqliteStatement& Bind(int Index, qint64 Value);
    TSqliteStatement& Bind(int Index, double Value);
    TSqliteStatement& Bind(int Index, const QString& Value);
    TSqliteStatement& Bind(int Index, const std::optional<double>& Value);
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int Step();
    // Ready for the next run, bindings kept until rebound.
    void Reset();

    qint64 Int(int Column) const;
    double Real(int Column) const;
    bool Null(int Column) const;
    QString Text(int Column) const;

private:
    sqlite3_stmt* FStatement = nullptr;
    int FPrepareCode = SQLITE_OK;
};
