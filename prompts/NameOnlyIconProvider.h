#pragma once

#include <QFileIconProvider>

// Icons and type names for the file dialogs, judged by a file's name only. Qt's own provider
// reads a file's first bytes to tell its type, and some files never end (/proc/kmsg read as
// root): the dialog would hang on them. The folder test is a stat, which never blocks.
class TNameOnlyIconProvider : public QFileIconProvider {
public:
    TNameOnlyIconProvider();

    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo& Info) const override;
    QString type(const QFileInfo& Info) const override;
};
