/*
 * Builds the status bar's line from a TDataStatus. In live mode it gives the broker link, then the
 * Modbus devices; in replay mode, the file being played. Either is followed by the count of values
 * received. The recording file comes last, joined with a semicolon, or alone when nothing drives
 * the indicators. Mode None with no recording gives an empty string.
 */
#include "app/window/LinkStatusText.h"

#include <QFileInfo>

#include <algorithm>

namespace {

QString HostPort(const TMqttEndpoint& E)
{
    // A host with colons is an IPv6 address and is put in brackets. Example: "::1" with port 1883
    // gives "[::1]:1883".
    const QString Host = E.Host.contains(QLatin1Char(':')) ? QLatin1Char('[') + E.Host + QLatin1Char(']') : E.Host;
    return QStringLiteral("%1:%2").arg(Host).arg(E.Port);
}

// Whole seconds, rounded up: «через 1 с» until the attempt is due.
QString Retry(const TLinkStatus& Link, qint64 NowMs)
{
    // A due time already past is clamped to 0. Example: 1500 ms left gives (1500 + 999) / 1000 = 2
    // s, and 1 ms left gives 1 s.
    const qint64 Left = std::max<qint64>(0, Link.NextAttemptMs - NowMs);
    if (Left == 0)
        return QStringLiteral("повтор сейчас");
    return QStringLiteral("повтор через %1 с").arg((Left + 999) / 1000);
}

// «Устройства Modbus: на связи 1 из 2» alone without a broker, after the broker's link with one.
QString DevicesText(const TDataStatus& S)
{
    if (S.Devices == 0)
        return QString();
    const QString Text = QStringLiteral("устройства Modbus: на связи %1 из %2").arg(S.DevicesOnLine).arg(S.Devices);
    // Without a broker this text begins the line, so its first letter «у» is replaced by «У».
    return S.Broker ? QStringLiteral(", ") + Text : QStringLiteral("У") + Text.mid(1);
}

QString LinkText(const TDataStatus& S, qint64 NowMs)
{
    // Without a broker there is no link to tell; the devices' text stands alone.
    if (!S.Broker)
        return QString();
    switch (S.Link.State) {
    case TLinkState::Idle: return QStringLiteral("Не подключено: %1").arg(HostPort(S.Endpoint));
    case TLinkState::Connecting: return QStringLiteral("Подключение: %1…").arg(HostPort(S.Endpoint));
    case TLinkState::Connected: return QStringLiteral("Подключено: %1").arg(HostPort(S.Endpoint));
    case TLinkState::Lost: return QStringLiteral("Нет связи, %1").arg(Retry(S.Link, NowMs));
    case TLinkState::Refused: return QStringLiteral("Вход отклонён, %1").arg(Retry(S.Link, NowMs));
    }
    // Reached only for a state outside the enum's values.
    return QString();
}

}  // namespace

QString DataStatusText(const TDataStatus& Status, qint64 NowMs)
{
    QString Text;
    switch (Status.Mode) {
    case TDataStatus::TMode::None: break;
    case TDataStatus::TMode::Live: Text = LinkText(Status, NowMs) + DevicesText(Status); break;
    case TDataStatus::TMode::Replay:
        Text = (Status.ReplayDone ? QStringLiteral("Запись воспроизведена: %1") : QStringLiteral("Воспроизведение: %1"))
                   .arg(QFileInfo(Status.ReplayFile).fileName());
        break;
    }
    if (!Text.isEmpty())
        Text += QStringLiteral(", значений: %1").arg(Status.Received);
    if (!Status.RecordFile.isEmpty()) {
        const QString Record = QStringLiteral("запись в %1").arg(QFileInfo(Status.RecordFile).fileName());
        // The same capital swap is made here: «з» becomes «З» when the recording is the whole
        // line.
        Text = Text.isEmpty() ? QStringLiteral("З") + Record.mid(1) : Text + QStringLiteral("; ") + Record;
    }
    return Text;
}
