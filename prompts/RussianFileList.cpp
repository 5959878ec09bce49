/*
 * Gives file dialogs a Russian locale and a proxy over Qt's file system model that rewrites only
 * the displayed size and date columns. RussianFileSize writes counts below 1024 itself and leaves
 * larger ones to QLocale.
 */
#include "prompts/RussianFileList.h"

#include <QFileDialog>
#include <QFileSystemModel>

namespace {

// The columns of Qt's file system model.
enum TFileColumn { fcName, fcSize, fcType, fcTime };

}  // namespace

QVariant TRussianFileList::data(const QModelIndex& Index, int Role) const
{
    const auto* Files = qobject_cast<const QFileSystemModel*>(sourceModel());
    // Any other role, a source that is not a file system model, or an invalid index passes
    // straight through.
    if (Role != Qt::DisplayRole || !Files || !Index.isValid())
        return QIdentityProxyModel::data(Index, Role);
    const QModelIndex Source = mapToSource(Index);
    switch (Index.column()) {
    case fcSize:
        // Folders have no size shown.
        return Files->isDir(Source) ? QIdentityProxyModel::data(Index, Role) : RussianFileSize(Files->size(Source));
    case fcTime: return RussianFileTime(Files->lastModified(Source));
    default: return QIdentityProxyModel::data(Index, Role);
    }
}

QLocale RussianLocale()
{
    return QLocale(QLocale::Russian, QLocale::Russia);
}

QString RussianFileSize(qint64 Bytes)
{
    const QLocale Locale = RussianLocale();
    // Negative sizes go to QLocale as well.
    if (Bytes >= 1024 || Bytes < 0)
        return Locale.formattedDataSize(Bytes, 2, QLocale::DataSizeTraditionalFormat);
    // 2, 3, 4, 22, ... байта; every other count байт.
    const qint64 Last = Bytes % 10;
    // For example, 3 and 22 give байта, while 12, 13, 14 and 112 give байт.
    const bool Few = Last >= 2 && Last <= 4 && (Bytes % 100 < 12 || Bytes % 100 > 14);
    return Locale.toString(Bytes) + (Few ? QStringLiteral(" байта") : QStringLiteral(" байт"));
}

QString RussianFileTime(const QDateTime& Time)
{
    return RussianLocale().toString(Time, QLocale::ShortFormat);
}

void SpeakRussian(QFileDialog& Dialog)
{
    Dialog.setLocale(RussianLocale());
    Dialog.setProxyModel(new TRussianFileList(&Dialog));
}
