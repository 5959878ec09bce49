/*
 * Turns the JSON body of an acknowledge or shelve request into a TAlarmAction. It checks the size,
 * the shape, the keys and the user before it reads the fields of either kind. Each refusal goes
 * through Bad, which fills the Russian reason and yields no action.
 */
#include "operator/web/AlarmAction.h"

#include "operator/web/HttpRequest.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {

bool Printable(const QString& Text)
{
    return std::all_of(Text.begin(), Text.end(), [](QChar C) { return C.isPrint(); });
}

std::optional<TAlarmAction> Bad(QString& Reason, const QString& Why)
{
    Reason = QStringLiteral("Тело запроса: %1.").arg(Why);
    return std::nullopt;
}

// Id and user are allowed for both kinds; shelving adds minutes and reason, and acknowledging adds
// all. So {"id":"x","minutes":15} is refused as an acknowledgement.
bool KnownKeys(const QJsonObject& Object, bool Shelve)
{
    for (auto It = Object.begin(); It != Object.end(); ++It) {
        const QString& K = It.key();
        const bool Known =
            K == QLatin1String("id") || K == QLatin1String("user")
            || (Shelve ? K == QLatin1String("minutes") || K == QLatin1String("reason") : K == QLatin1String("all"));
        if (!Known)
            return false;
    }
    return true;
}

}  // namespace

std::optional<TAlarmAction> ParseAlarmAction(bool Shelve, QByteArrayView Body, QString& Reason)
{
    // The size is checked before any parsing, so an oversized body is never handed to the JSON
    // parser.
    if (Body.size() > MaxRequestBody)
        return Bad(Reason, QStringLiteral("больше %1 КБ").arg(MaxRequestBody / 1024));
    QJsonParseError Error;
    const QJsonDocument Document = QJsonDocument::fromJson(Body.toByteArray(), &Error);
    if (Error.error != QJsonParseError::NoError || !Document.isObject())
        return Bad(Reason, QStringLiteral("ожидается объект JSON"));
    const QJsonObject Object = Document.object();
    if (!KnownKeys(Object, Shelve))
        return Bad(Reason, Shelve ? QStringLiteral("допустимы ключи id, minutes, reason, user")
                                  : QStringLiteral("допустимы ключи id, all, user"));
    TAlarmAction A;
    A.Shelve = Shelve;
    const QJsonValue Id = Object.value(QStringLiteral("id")), All = Object.value(QStringLiteral("all"));
    const QJsonValue User = Object.value(QStringLiteral("user"));
    if (!User.isUndefined()) {
        A.User = User.toString();
        if (!User.isString() || A.User.isEmpty() || A.User.size() > 64 || !Printable(A.User))
            return Bad(Reason, QStringLiteral("user — строка от 1 до 64 печатных знаков"));
    }
    // Only all set to true with no id takes this path. {"all":false} or {"all":true,"id":"x"} fall
    // through to the check below, which refuses any all beside an id.
    if (!Shelve && All.isBool() && All.toBool() && Id.isUndefined()) {
        A.All = true;
        return A;
    }
    if (!Id.isString() || Id.toString().isEmpty() || !All.isUndefined())
        return Bad(Reason, Shelve ? QStringLiteral("нужна строка id")
                                  : QStringLiteral("нужно {\"id\": ID} или {\"all\": true}"));
    A.Id = Id.toString();
    if (!Shelve)
        return A;
    const QJsonValue Minutes = Object.value(QStringLiteral("minutes")), Why = Object.value(QStringLiteral("reason"));
    if (!Minutes.isDouble() || !Why.isString())
        return Bad(Reason, QStringLiteral("нужны число minutes (15, 60 или 480) и строка reason"));
    const double M = Minutes.toDouble();
    // Any other number, such as 30 or 15.5, leaves Minutes at 0, which the parser itself does not
    // refuse; the reason string is taken as sent, even when it is empty.
    A.Minutes = M == 15 || M == 60 || M == 480 ? int(M) : 0;
    A.Reason = Why.toString();
    return A;
}
