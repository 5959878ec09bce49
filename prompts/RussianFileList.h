#pragma once

#include <QDateTime>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QString>

class QFileDialog;

// Qt's file list writes sizes and dates in the system's locale ("100 bytes", "2.86 MiB", "13 Dec
// 2026"), and that locale is not ours to change: the indicators paint their numbers with it. The
// dialogs get these columns from this list instead, in Russian.
class TRussianFileList : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& Index, int Role) const override;
};

QLocale RussianLocale();
// "1 байт", "3 байта", "48,83 кБ": sizes in units of 1024, as the dialogs always showed them.
QString RussianFileSize(qint64 Bytes);
QString RussianFileTime(const QDateTime& Time);

// A Russian locale for the dialog's widgets, and the list above for its views (the dialog owns it).
void SpeakRussian(QFileDialog& Dialog);
