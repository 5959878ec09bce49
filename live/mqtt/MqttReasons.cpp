/*
 * Maps the broker's CONNACK codes and the mosquitto library's error codes to Russian text for the
 * user. MQTT 3.1.1 return codes (1–5) and MQTT 5 reason codes (0x80 and up) do not overlap, so
 * each switch handles both. Any code not listed gets generic text carrying the number, so callers
 * always receive a message.
 */
#include "live/mqtt/MqttReasons.h"

#include <mosquitto.h>

#include <cerrno>

bool IsLoginRefusal(int ConnackCode)
{
    // Only codes that blame the credentials or the client itself; "unavailable" or "busy" return
    // false.
    switch (ConnackCode) {
    case 4:     // 3.1.1: bad user name or password
    case 5:     // 3.1.1: not authorised
    case 0x86:  // 5: bad user name or password
    case 0x87:  // 5: not authorised
    case 0x8A:  // 5: banned
    case 0x8C:  // 5: bad authentication method
        return true;
    default: return false;
    }
}

// 4 and 0x86 name a bad login outright, while 5 and 0x87 get the broader wording below.
QString ConnackText(int ConnackCode)
{
    switch (ConnackCode) {
    case 1:
    case 0x84: return QStringLiteral("брокер не поддерживает эту версию MQTT");
    case 2:
    case 0x85: return QStringLiteral("брокер не принял идентификатор клиента");
    case 3:
    case 0x88: return QStringLiteral("брокер недоступен");
    case 0x89: return QStringLiteral("брокер занят");
    case 4:
    case 0x86: return QStringLiteral("неверное имя пользователя или пароль");
    // Brokers answer so to a wrong password too, not only to a user without the right.
    case 5:
    case 0x87:
        return QStringLiteral("вход не разрешён: неверное имя пользователя или пароль, либо у пользователя нет прав");
    case 0x8A: return QStringLiteral("клиент заблокирован брокером");
    case 0x8C: return QStringLiteral("брокер не принял способ входа");
    case 0x9C:
    case 0x9D: return QStringLiteral("брокер предлагает подключаться к другому серверу");
    case 0x9F: return QStringLiteral("слишком частые подключения");
    // Codes not listed, including MQTT 5 ones, still show their number for diagnosis.
    default: return QStringLiteral("брокер отказал в подключении (код %1)").arg(ConnackCode);
    }
}

namespace {

// Used only for MOSQ_ERR_ERRNO, where the library failed in a system call.
QString ErrnoText(int Errno)
{
    switch (Errno) {
    case ECONNREFUSED: return QStringLiteral("соединение отклонено: брокер не запущен или порт не тот");
    case ETIMEDOUT: return QStringLiteral("брокер не ответил вовремя");
    case EHOSTUNREACH:
    case ENETUNREACH: return QStringLiteral("узел недоступен по сети");
    case ECONNRESET:
    case EPIPE: return QStringLiteral("брокер разорвал соединение");
    default: return QStringLiteral("ошибка сети (errno %1)").arg(Errno);
    }
}

}  // namespace

QString LinkErrorText(int MosquittoError, int Errno)
{
    switch (MosquittoError) {
    // Errno is read only here; every other code ignores it.
    case MOSQ_ERR_ERRNO: return ErrnoText(Errno);
    case MOSQ_ERR_EAI: return QStringLiteral("имя узла не найдено");
    case MOSQ_ERR_TLS:
        return QStringLiteral("защищённое соединение (TLS) не установлено: сертификат брокера не подтверждён "
                              "или не выдан на этот адрес");
    case MOSQ_ERR_CONN_LOST: return QStringLiteral("соединение разорвано");
    case MOSQ_ERR_NO_CONN: return QStringLiteral("соединение не установлено");
    case MOSQ_ERR_KEEPALIVE: return QStringLiteral("брокер перестал отвечать");
    case MOSQ_ERR_PROTOCOL:
    case MOSQ_ERR_MALFORMED_PACKET: return QStringLiteral("брокер нарушил протокол MQTT");
    case MOSQ_ERR_NOMEM: return QStringLiteral("не хватило памяти");
    // Error codes not listed keep their numeric value in the text.
    default: return QStringLiteral("ошибка клиента MQTT (код %1)").arg(MosquittoError);
    }
}

QString TlsErrorText(const QString& LibraryLog)
{
    // Any mention of "certificate", or no log at all, gives the generic TLS text.
    if (LibraryLog.contains(QLatin1String("certificate verify failed"))
        || LibraryLog.contains(QLatin1String("certificate")) || LibraryLog.isEmpty())
        return LinkErrorText(MOSQ_ERR_TLS, 0);
    // Reached only for a non-empty log that never mentions a certificate, which is read as a
    // plain-text port answering the TLS handshake.
    return QStringLiteral("брокер не ответил по TLS: похоже, это порт без шифрования (mqtt://, а не mqtts://)");
}
