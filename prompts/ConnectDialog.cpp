/*
 * Builds the connection form from a TConnectionRequest and reads it back. The constructor fills
 * each field from the request, and Request() returns the fields trimmed, except the password,
 * which goes out as typed. The «Обзор…» button hands the CA field's text to OnChooseCaFile and
 * takes the result only when it is not empty.
 */
#include "prompts/ConnectDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Makes a line edit with Parent as its Qt parent, so it is deleted with the dialog. It has Name as
// its object name and is at least 320 pixels wide.
QLineEdit* Edit(QWidget* Parent, const char* Name, const QString& Text, const char* Placeholder)
{
    auto* Result = new QLineEdit(Text, Parent);
    Result->setObjectName(QString::fromUtf8(Name));
    Result->setPlaceholderText(QString::fromUtf8(Placeholder));
    Result->setMinimumWidth(320);
    return Result;
}

}  // namespace

TConnectDialog::TConnectDialog(const TConnectionRequest& Request, QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("ConnectDialog"));
    setWindowTitle(QStringLiteral("Подключение к брокеру MQTT"));
    edUrl = Edit(this, "edUrl", Request.Url, "mqtt://узел:1883 или mqtts://узел:8883");
    edUser = Edit(this, "edUser", Request.User, "без входа");
    edPassword = Edit(this, "edPassword", Request.Password, "из хранилища или SCOPEBENCH_MQTT_PASSWORD");
    // Masks the typed characters only; Request() still returns the text untouched.
    edPassword->setEchoMode(QLineEdit::Password);
    edCaFile = Edit(this, "edCaFile", Request.CaFile, "сертификаты системы");
    bttCaFile = new QPushButton(QStringLiteral("Обзор…"), this);
    bttCaFile->setObjectName(QStringLiteral("bttCaFile"));
    ckRemember = new QCheckBox(QStringLiteral("Запомнить пароль в хранилище паролей"), this);
    ckRemember->setObjectName(QStringLiteral("ckRemember"));
    ckRemember->setChecked(Request.Remember);
    edDeviceUrls = new QPlainTextEdit(Request.DeviceUrls, this);
    edDeviceUrls->setObjectName(QStringLiteral("edDeviceUrls"));
    edDeviceUrls->setPlaceholderText(QStringLiteral("plc1=modbus+tcp://10.0.0.5:502 — по одному на строку; "
                                                    "пусто — адреса из проекта"));
    edDeviceUrls->setToolTip(QStringLiteral("Адреса устройств Modbus на это подключение вместо записанных в проекте. "
                                            "Адрес брокера можно оставить пустым: тогда читаются только устройства."));
    // Tab moves on to the next widget instead of typing a tab into the address list.
    edDeviceUrls->setTabChangesFocus(true);
    // Four lines high plus 12 pixels; a 16-pixel line spacing, for example, gives 76 pixels.
    edDeviceUrls->setFixedHeight(edDeviceUrls->fontMetrics().lineSpacing() * 4 + 12);

    auto* CaRow = new QHBoxLayout;
    CaRow->addWidget(edCaFile, 1);
    CaRow->addWidget(bttCaFile);
    auto* Form = new QFormLayout;
    Form->addRow(QStringLiteral("Адрес брокера:"), edUrl);
    Form->addRow(QStringLiteral("Пользователь:"), edUser);
    Form->addRow(QStringLiteral("Пароль:"), edPassword);
    Form->addRow(QStringLiteral("Файл сертификатов (TLS):"), CaRow);
    // An empty label puts the checkbox in the field column, under the fields above it.
    Form->addRow(QString(), ckRemember);
    Form->addRow(QStringLiteral("Адреса устройств:"), edDeviceUrls);
    auto* Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    Buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Подключиться"));
    Buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    auto* Layout = new QVBoxLayout(this);
    Layout->addLayout(Form);
    Layout->addWidget(Buttons);

    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // OnChooseCaFile is read at click time, so it may be set after construction. When it is unset,
    // or the choice is cancelled, the field keeps its text.
    connect(bttCaFile, &QPushButton::clicked, this, [this] {
        const QString Name = OnChooseCaFile ? OnChooseCaFile(edCaFile->text()) : QString();
        if (!Name.isEmpty())
            edCaFile->setText(Name);
    });
}

TConnectionRequest TConnectDialog::Request() const
{
    // Only the password keeps its surrounding blanks.
    return {edUrl->text().trimmed(),    edUser->text().trimmed(), edPassword->text(),
            edCaFile->text().trimmed(), ckRemember->isChecked(),  edDeviceUrls->toPlainText().trimmed()};
}
