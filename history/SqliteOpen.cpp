#include "history/SqliteStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int BusyTimeoutMs = 1000;

constexpr const char* Schema = R"(
CREATE TABLE indicator(n INTEGER PRIMARY KEY, panel TEXT NOT NULL, id TEXT NOT NULL, UNIQUE(panel, id));
CREATE TABLE sample(n INTEGER NOT NULL, t INTEGER NOT NULL, v REAL NOT NULL, PRIMARY KEY(n, t)) WITHOUT ROWID;
CREATE TABLE quality(n INTEGER NOT NULL, t INTEGER NOT NULL, q INTEGER NOT NULL, reason TEXT NOT NULL,
  PRIMARY KEY(n, t)) WITHOUT ROWID;
CREATE TABLE minute(n INTEGER NOT NULL, m INTEGER NOT NULL, lo REAL NOT NULL, hi REAL NOT NULL, c INTEGER NOT NULL,
  PRIMARY KEY(n, m)) WITHOUT ROWID;
CREATE TABLE journal(t INTEGER NOT NULL, panel TEXT NOT NULL, indicator TEXT NOT NULL, event TEXT NOT NULL,
  zone TEXT NOT NULL, value REAL, user TEXT NOT NULL, note TEXT NOT NULL);
CREATE INDEX journal_time ON journal(panel, t);
)";

// One writer a file: a second program (or panel) writing the same rows would collide on their keys.
// flock() locks are apart from the POSIX locks SQLite takes, so readers are not hindered.
struct TWriterLock {
    int Fd = -1;
    ~TWriterLock()
    {
        if (Fd >= 0)
            ::close(Fd);
    }
    bool Take(const QString& FileName)
    {
        Fd = ::open(QFile::encodeName(FileName).constData(), O_RDONLY | O_CLOEXEC);
        return Fd >= 0 && ::flock(Fd, LOCK_EX | LOCK_NB) == 0;
    }
};

struct TDb {
    sqlite3* Db = nullptr;
    ~TDb() { sqlite3_close_v2(Db); }
    sqlite3* Take() { return std::exchange(Db, nullptr); }
};

QString Refusal(const QString& FileName, const QString& Why)
{
    return QStringLiteral("История «%1» не ведётся: %2.").arg(FileName, Why);
}

// An integer pragma; the SQLite code when it could not be read.
int ReadPragma(sqlite3* Db, const char* Sql, qint64& Value)
{
    TSqliteStatement S(Db, Sql);
    const int Code = S.Step();
    if (Code != SQLITE_ROW)
        return Code;
    Value = S.Int(0);
    return SQLITE_OK;
}

// The file made with mode 0600 (and its folder with 0700) before SQLite opens it, so that it and the
// journal files SQLite derives from it are the user's alone.
bool CreateFile(const QString& FileName, QString& Error)
{
    const QFileInfo Info(FileName);
    if (Info.exists())
        return true;
    const QString Folder = Info.absolutePath();
    if (!QDir().mkpath(Folder)) {
        Error = Refusal(FileName, QStringLiteral("папка «%1» не создаётся").arg(Folder));
        return false;
    }
    QFile::setPermissions(Folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const int Fd = ::open(QFile::encodeName(FileName).constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (Fd < 0 && errno != EEXIST) {
        Error =
            Refusal(FileName, QStringLiteral("файл не создаётся (%1)").arg(QString::fromLocal8Bit(strerror(errno))));
        return false;
    }
    if (Fd >= 0)
        ::close(Fd);
    return true;
}

bool CreateSchema(sqlite3* Db, int& Code)
{
    const QByteArray Sql = QByteArray("BEGIN IMMEDIATE;") + Schema + QByteArray("PRAGMA application_id=")
                         + QByteArray::number(HistoryApplicationId)
                         + ";PRAGMA user_version=" + QByteArray::number(HistorySchemaVersion) + ";COMMIT;";
    Code = sqlite3_exec(Db, Sql.constData(), nullptr, nullptr, nullptr);
    if (Code != SQLITE_OK)
        sqlite3_exec(Db, "ROLLBACK", nullptr, nullptr, nullptr);
    return Code == SQLITE_OK;
}

// Checks the file's marks, and gives an empty file its schema when writing. Empty when it may be used.
QString CheckMarks(sqlite3* Db, const THistoryOpen& O)
{
    qint64 Application = 0;
    qint64 Version = 0;
    qint64 Tables = 0;
    int Code = ReadPragma(Db, "PRAGMA application_id", Application);
    if (Code == SQLITE_OK)
        Code = ReadPragma(Db, "PRAGMA user_version", Version);
    if (Code == SQLITE_OK)
        Code = ReadPragma(Db, "SELECT count(*) FROM sqlite_master", Tables);
    if (Code != SQLITE_OK)
        return SqliteReason(Code);
    if (Application == 0 && Tables == 0) {
        if (O.Read)
            return QStringLiteral("в файле ещё нет истории");
        return CreateSchema(Db, Code) ? QString() : SqliteReason(Code);
    }
    if (Application != HistoryApplicationId)
        return QStringLiteral("это база SQLite другой программы, а не хранилище истории");
    if (Version > HistorySchemaVersion)
        return QStringLiteral("схема хранилища версии %1 новее, чем понимает эта программа (%2); файл не изменён")
            .arg(Version)
            .arg(HistorySchemaVersion);
    return {};
}

// WAL lets the trend readers run beside the writer; NORMAL syncing keeps every commit through a
// killed program (only a power cut may lose the last ones).
QString PrepareWriting(sqlite3* Db, const QString& FileName)
{
    // A file with no write permission at all is read-only for every user, the superuser too.
    struct stat St {};
    const bool NoWriteBits = ::stat(QFile::encodeName(FileName).constData(), &St) == 0 && (St.st_mode & 0222) == 0;
    if (NoWriteBits || sqlite3_db_readonly(Db, "main") == 1)
        return QStringLiteral("файл только для чтения");
    int Code = sqlite3_exec(Db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
    // A write lock taken and given back: a file another program holds is refused now, not later.
    if (Code == SQLITE_OK)
        Code = sqlite3_exec(Db, "BEGIN IMMEDIATE; COMMIT;", nullptr, nullptr, nullptr);
    return Code == SQLITE_OK ? QString() : SqliteReason(Code);
}

}  // namespace

std::unique_ptr<THistoryStore> OpenSqliteStore(const THistoryOpen& O, QString& Error)
{
    const QString FileName = O.Target;
    if (O.Read && !QFileInfo::exists(FileName)) {
        Error = Refusal(FileName, QStringLiteral("файла нет"));
        return nullptr;
    }
    if (!O.Read && !CreateFile(FileName, Error))
        return nullptr;
    TWriterLock Lock;
    if (!O.Read && !Lock.Take(FileName)) {
        Error = Refusal(FileName, QStringLiteral("файл занят другой программой (в него уже пишет другая панель)"));
        return nullptr;
    }
    TDb Db;
    const int Flags = (O.Read ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
    const int Code = sqlite3_open_v2(QFile::encodeName(FileName).constData(), &Db.Db, Flags, nullptr);
    if (Code != SQLITE_OK) {
        Error = Refusal(FileName, SqliteReason(Code));
        return nullptr;
    }
    sqlite3_extended_result_codes(Db.Db, 0);
    sqlite3_busy_timeout(Db.Db, BusyTimeoutMs);
    QString Why = CheckMarks(Db.Db, O);
    if (Why.isEmpty() && !O.Read)
        Why = PrepareWriting(Db.Db, FileName);
    if (!Why.isEmpty()) {
        Error = Refusal(FileName, Why);
        return nullptr;
    }
    return std::make_unique<TSqliteStore>(Db.Take(), FileName, O.Panel, std::exchange(Lock.Fd, -1));
}

QString SqliteReason(int Code)
{
    switch (Code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return QStringLiteral("файл занят другой программой");
    case SQLITE_READONLY: return QStringLiteral("файл только для чтения");
    case SQLITE_CORRUPT: return QStringLiteral("файл повреждён");
    case SQLITE_NOTADB: return QStringLiteral("файл повреждён или не является базой SQLite");
    case SQLITE_FULL: return QStringLiteral("нет места на диске");
    case SQLITE_CANTOPEN: return QStringLiteral("файл не открывается");
    case SQLITE_PERM: return QStringLiteral("нет прав на файл");
    case SQLITE_IOERR: return QStringLiteral("ошибка чтения или записи на диске");
    case SQLITE_NOMEM: return QStringLiteral("не хватает памяти");
    default: return QStringLiteral("ошибка SQLite %1").arg(Code);
    }
}
