/*
 * Builds the status line's text for the link. For a lost or refused link it shows the whole
 * seconds until NextAttemptMs, and once that time has come it says that connecting is under way.
 */
#include "operator/window/LinkText.h"

namespace {

// Whole seconds to the attempt, rounded up: «через 0 с» only once the attempt is under way.
qint64 SecondsTo(qint64 NextMs, qint64 NowMs)
{
    // Example: NextMs 10001 and NowMs 9000 give (1001 + 999) / 1000 = 2 s; NowMs 10001 or later
    // gives 0.
    return NextMs > NowMs ? (NextMs - NowMs + 999) / 1000 : 0;
}

}  // namespace

QString LinkText(const TLinkStatus& Status, const QString& HostPort, qint64 NowMs)
{
    const qint64 Wait = SecondsTo(Status.NextAttemptMs, NowMs);
    switch (Status.State) {
    case TLinkState::Idle: return QStringLiteral("Нет связи: %1").arg(HostPort);
    case TLinkState::Connecting: return QStringLiteral("Подключение: %1…").arg(HostPort);
    case TLinkState::Connected: return QStringLiteral("Подключено: %1").arg(HostPort);
    case TLinkState::Lost:
        return Wait > 0 ? QStringLiteral("Нет связи, повтор через %1 с").arg(Wait)
                        : QStringLiteral("Нет связи, подключение…");
    case TLinkState::Refused:
        return Wait > 0 ? QStringLiteral("Вход отклонён брокером %1, повтор через %2 с").arg(HostPort).arg(Wait)
                        : QStringLiteral("Вход отклонён брокером %1, подключение…").arg(HostPort);
    }
    // Reached only for a state value outside the cases listed above.
    return QString();
}
