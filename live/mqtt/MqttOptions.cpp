/*
 * Validates broker options before a link starts and reads the password from the environment.
 * CheckMqttOptions tests the fields in a fixed order and stops at the first problem, writing a
 * Russian message into Error. On success it leaves Error untouched.
 */
#include "live/mqtt/MqttOptions.h"

#include <QFile>
#include <QFileInfo>

QString PasswordFromEnvironment()
{
    return qEnvironmentVariable("SCOPEBENCH_MQTT_PASSWORD");
}

bool CheckMqttOptions(const TMqttOptions& Options, QString& Error)
{
    if (Options.Qos != 0 && Options.Qos != 1) {
        Error = QStringLiteral("Качество обслуживания (QoS) %1 не поддерживается: допустимы 0 и 1.").arg(Options.Qos);
        return false;
    }
    // MQTT carries the keep-alive in two bytes, hence the upper limit of 65535.
    if (Options.KeepAliveSeconds < 5 || Options.KeepAliveSeconds > 65535) {
        Error =
            QStringLiteral("Интервал проверки связи %1 с вне пределов от 5 до 65535 с.").arg(Options.KeepAliveSeconds);
        return false;
    }
    // The length is counted in UTF-8 bytes, not characters, since MQTT strings have a two-byte
    // byte length; a Cyrillic letter counts as two.
    if (Options.ClientId.toUtf8().size() > 65535) {
        Error = QStringLiteral("Идентификатор клиента длиннее 65535 байт.");
        return false;
    }
    if (Options.Endpoint.Host.isEmpty()) {
        Error = QStringLiteral("Адрес брокера не задан.");
        return false;
    }
    if (!Options.CaFile.isEmpty()) {
        const QFileInfo Info(Options.CaFile);
        // Opening the file proves it is readable; QFile closes it when it goes out of scope.
        QFile Ca(Options.CaFile);
        QString Problem;
        if (!Info.exists())
            Problem = QStringLiteral("файла нет");
        else if (!Info.isFile())
            Problem = QStringLiteral("это не файл");
        else if (!Ca.open(QIODevice::ReadOnly))
            Problem = Ca.errorString();
        if (!Problem.isEmpty()) {
            Error = QStringLiteral("Файл сертификатов «%1» не прочитан: %2.").arg(Options.CaFile, Problem);
            return false;
        }
        // Readability is checked first, so a missing file is reported before a scheme mismatch.
        if (!Options.Endpoint.Tls) {
            Error = QStringLiteral("Файл сертификатов «%1» задан, но адрес «%2» без TLS: используйте mqtts://.")
                        .arg(Options.CaFile, Options.Endpoint.Text());
            return false;
        }
    }
    return true;
}
