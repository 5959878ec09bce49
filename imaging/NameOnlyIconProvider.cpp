/*
 * Serves file dialogs with icons and type names judged by the file name's extension alone. Folders
 * get the generic folder icon and the folder label; files of no known type get the generic file
 * icon and the file label.
 */
#include "imaging/NameOnlyIconProvider.h"

#include <QFileInfo>
#include <QMimeDatabase>

namespace {

QMimeType TypeByName(const QFileInfo& Info)
{
    // With MatchExtension, the type comes from the name only and the file is never opened.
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
    // The type's theme icon is tried first, then the theme's generic icon for the type, then the
    // provider's plain file icon.
    return QIcon::fromTheme(Type.iconName(), QIcon::fromTheme(Type.genericIconName(), Generic));
}

QString TNameOnlyIconProvider::type(const QFileInfo& Info) const
{
    if (Info.isDir())
        return QStringLiteral("Папка");
    const QMimeType Type = TypeByName(Info);
    if (Type.isDefault() || Type.comment().isEmpty())
        return QStringLiteral("Файл");
    return Type.comment();
}
