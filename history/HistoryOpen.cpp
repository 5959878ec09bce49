/*
 * Picks a history store by the target's scheme prefix, and builds a design's default history file
 * and panel name from its path.
 */
#include "history/HistoryOpen.h"

#include "history/PostgresStore.h"
#include "history/SqliteStore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

bool IsPostgresTarget(const QString& Target)
{
    return Target.startsWith(QLatin1String("postgresql://")) || Target.startsWith(QLatin1String("postgres://"));
}

std::unique_ptr<THistoryStore> OpenHistoryStore(const THistoryOpen& Options, QString& Error)
{
    if (IsPostgresTarget(Options.Target))
        return OpenPostgresStore(Options, Error);
    return OpenSqliteStore(Options, Error);
}

QString DefaultHistoryFile(const QString& DesignFile)
{
    const QFileInfo Info(DesignFile);
    // The first 4 bytes of the SHA-256 of the absolute path give the 8 hex digits in the file
    // name.
    const QByteArray Hash =
        QCryptographicHash::hash(Info.absoluteFilePath().toUtf8(), QCryptographicHash::Sha256).left(4).toHex();
    QString Data = qEnvironmentVariable("XDG_DATA_HOME");
    // An unset, empty or relative XDG_DATA_HOME falls back to ~/.local/share.
    if (Data.isEmpty() || QDir::isRelativePath(Data))
        Data = QDir::homePath() + QStringLiteral("/.local/share");
    // completeBaseName drops only the last suffix: "panel.v2.scope" is stored as
    // "panel.v2-<hash>.sqlite".
    return QStringLiteral("%1/scopebench/history/%2-%3.sqlite")
        .arg(Data, Info.completeBaseName(), QString::fromLatin1(Hash));
}

QString DefaultPanelName(const QString& DesignFile)
{
    return QFileInfo(DesignFile).fileName();
}
