#include "prompts/NameOnlyIconProvider.h"

#include <QFileInfo>
#include <QMimeDatabase>

namespace {

QMimeType TypeByName(const QFileInfo& Info)
{
    return QMimeDatabase().mimeTypeForFile(Info.fileName(), QMimeDatabase::MatchExtension);
}

}  // namespace

TNameOnlyIconProvider::TNameOnlyIconProvider()
{
    // A folder's own icon would be read from a file inside it.
    setOptions(DontUseCustomDirectoryIcons);
}

QIcon TNameOnlyIconProvider::icon(const QFileInfo& Info) const
{
    if (Info.isDir())
        return icon(Folder);
    const QMimeType Type = TypeByName(Info);
    const QIcon Generic = icon(File);
    if (Type.isDefault())
        return Generic;
    return QIcon::fromTheme(Type.iconName(), QIcon::fromTheme(Type.genericIconName(), Generic));
}

QString TNameOnlyIconProvider::type(const QFileInfo& Info) const
{
    if (Info.isDir())
        return QStringLiteral("Папка");
    // The type database words its names in the system's language, which is seldom ours: the
    // files the program reads get Russian names of our own, the others their extension.
    const QString Suffix = Info.suffix().toLower();
    if (Suffix == QLatin1String("jpg") || Suffix == QLatin1String("jpeg"))
        return QStringLiteral("Изображение JPEG");
    if (Suffix == QLatin1String("bmp"))
        return QStringLiteral("Изображение BMP");
    if (Suffix == QLatin1String("scope"))
        return QStringLiteral("Проект ScopeBench");
    if (Suffix.isEmpty())
        return QStringLiteral("Файл");
    return QStringLiteral("Файл %1").arg(Info.suffix().toUpper());
}
