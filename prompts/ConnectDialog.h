#pragma once

#include "prompts/Prompt.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The connection dialog the widget prompt shows: the broker's address, the user, the password
// (masked), the CA file for TLS, whether to remember the password in the secret store, and the
// Modbus devices' addresses for the run.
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
    QPlainTextEdit* edDeviceUrls = nullptr;  // one "id=URL" a line

    // «Обзор…»: the file chosen from Current, empty when cancelled.
    std::function<QString(const QString& Current)> OnChooseCaFile;
};
