#pragma once

#include "prompts/Prompt.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;

// The connection dialog the widget prompt shows: the broker's address, the user, the password
// (masked), the CA file for TLS and whether to remember the password in the secret store.
class TConnectDialog : public QDialog {
    Q_OBJECT
public:
    TConnectDialog(const TConnectionRequest& Request, QWidget* Parent = nullptr);

    TConnectionRequest Request() const;

    QLineEdit* edUrl = nullptr;
    QLineEdit* edUser = nullptr;
    QLineEdit* edPassword = nullptr;
    QLineEdit* edCaFile = nullptr;
    QPushButton* bttCaFile = nullptr;
    QCheckBox* ckRemember = nullptr;

    // «Обзор…»: the file chosen from Current, empty when cancelled.
    std::function<QString(const QString& Current)> OnChooseCaFile;
};
