/*
 * Wraps one sqlite3_stmt so that it is finalized once, by whichever object owns it last. A failed
 * prepare leaves the handle null and keeps its code. Step then returns that code, so callers meet
 * the error where they already check step results.
 */
#include "history/SqliteStatement.h"

#include <utility>

TSqliteStatement::TSqliteStatement(sqlite3* Db, const char* Sql)
{
    // The persistent flag tells SQLite the statement will be kept and reused, as the store does
    // with its insert statements.
    FPrepareCode = sqlite3_prepare_v3(Db, Sql, -1, SQLITE_PREPARE_PERSISTENT, &FStatement, nullptr);
    if (FPrepareCode != SQLITE_OK) {
        // sqlite3_finalize accepts a null handle, so this needs no test.
        sqlite3_finalize(FStatement);
        FStatement = nullptr;
    }
}

TSqliteStatement::~TSqliteStatement()
{
    sqlite3_finalize(FStatement);
}

// The moved-from object keeps a null handle, so its destructor finalizes nothing.
TSqliteStatement::TSqliteStatement(TSqliteStatement&& Other) noexcept
    : FStatement(std::exchange(Other.FStatement, nullptr)),
      FPrepareCode(Other.FPrepareCode)
{}

TSqliteStatement& TSqliteStatement::operator=(TSqliteStatement&& Other) noexcept
{
    if (this != &Other) {
        sqlite3_finalize(FStatement);
        FStatement = std::exchange(Other.FStatement, nullptr);
        FPrepareCode = Other.FPrepareCode;
    }
    return *this;
}

TSqliteStatement& TSqliteStatement::Bind(int Index, qint64 Value)
{
    sqlite3_bind_int64(FStatement, Index, Value);
    return *this;
}

TSqliteStatement& TSqliteStatement::Bind(int Index, double Value)
{
    sqlite3_bind_double(FStatement, Index, Value);
    return *this;
}

TSqliteStatement& TSqliteStatement::Bind(int Index, const QString& Value)
{
    const QByteArray Bytes = Value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the text, which is needed because Bytes goes away on
    // return.
    sqlite3_bind_text(FStatement, Index, Bytes.constData(), int(Bytes.size()), SQLITE_TRANSIENT);
    return *this;
}

TSqliteStatement& TSqliteStatement::Bind(int Index, const std::optional<double>& Value)
{
    if (Value)
        sqlite3_bind_double(FStatement, Index, *Value);
    else
        sqlite3_bind_null(FStatement, Index);
    return *this;
}

int TSqliteStatement::Step()
{
    return FStatement ? sqlite3_step(FStatement) : FPrepareCode;
}

void TSqliteStatement::Reset()
{
    if (FStatement)
        sqlite3_reset(FStatement);
}

qint64 TSqliteStatement::Int(int Column) const
{
    return sqlite3_column_int64(FStatement, Column);
}

double TSqliteStatement::Real(int Column) const
{
    return sqlite3_column_double(FStatement, Column);
}

bool TSqliteStatement::Null(int Column) const
{
    return sqlite3_column_type(FStatement, Column) == SQLITE_NULL;
}

QString TSqliteStatement::Text(int Column) const
{
    // The text is fetched before its byte count, the order SQLite asks for so that the count is of
    // the UTF-8 form.
    const auto* Bytes = reinterpret_cast<const char*>(sqlite3_column_text(FStatement, Column));
    return QString::fromUtf8(Bytes, sqlite3_column_bytes(FStatement, Column));
}
