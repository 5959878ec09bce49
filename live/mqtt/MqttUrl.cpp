#include "live/mqtt/MqttUrl.h"

#include "graphics/Excerpt.h"
#include <QUrl>

#include <algorithm>

#include <arpa/inet.h>

namespace {

// Appended to messages about an address of the wrong shape.
const QString Form = QStringLiteral("ожидается mqtt://[пользователь@]узел[:порт] или mqtts://…");

// The name must be at most 253 characters. Each dot-separated label must be non-empty, at most 63
// characters, not begin or end with '-', and hold only ASCII letters, digits, '-' or '_'. So
// "a..b" and "host." both fail on an empty label.
bool IsHostName(const QString& Host)
{
    if (Host.size() > 253)
        return false;
    const QStringList Labels = Host.split(QLatin1Char('.'));
    for (const QString& Label : Labels) {
        if (Label.isEmpty() || Label.size() > 63 || Label.startsWith(QLatin1Char('-'))
            || Label.endsWith(QLatin1Char('-')))
            return false;
        for (const QChar C : Label) {
            if (C.unicode() >= 0x80 || !(C.isLetterOrNumber() || C == QLatin1Char('-') || C == QLatin1Char('_')))
                return false;
        }
    }
    return true;
}

bool IsIpv6(const QString& Text)
{
    in6_addr Address;
    // inet_pton returns 1 only for a valid textual IPv6 address.
    return inet_pton(AF_INET6, Text.toLatin1().constData(), &Address) == 1;
}

// The host and the port after the login part; an empty string when they are sound, else the problem.
QString SplitHostPort(const QString& Rest, TMqttEndpoint& E)
{
    QString PortText;
    // Bracketed form: "[::1]:1884" gives host "::1" and port text "1884". A bare "[::1]" keeps the
    // default port.
    if (Rest.startsWith(QLatin1Char('['))) {
        const qsizetype Close = Rest.indexOf(QLatin1Char(']'));
        if (Close < 0)
            return QStringLiteral("нет закрывающей «]» у адреса IPv6");
        E.Host = Rest.mid(1, Close - 1);
        if (!IsIpv6(E.Host))
            return QStringLiteral("«%1» — не адрес IPv6").arg(Excerpt(E.Host));
        const QString After = Rest.mid(Close + 1);
        if (!After.isEmpty() && !After.startsWith(QLatin1Char(':')))
            return QStringLiteral("после адреса IPv6 ожидается «:порт»");
        PortText = After.mid(1);
        if (After.isEmpty())
            return QString();
    } else {
        // Splits at the last colon. For "fe80::1" the host becomes "fe80:", which still holds ':'
        // and gets the bracket message.
        const qsizetype Colon = Rest.lastIndexOf(QLatin1Char(':'));
        E.Host = Colon < 0 ? Rest : Rest.left(Colon);
        if (E.Host.isEmpty())
            return QStringLiteral("не указан узел");
        if (E.Host.contains(QLatin1Char(':')))
            return QStringLiteral("адрес IPv6 пишется в квадратных скобках: [::1]");
        if (!IsHostName(E.Host))
            return QStringLiteral("«%1» — не имя узла: допустимы латинские буквы, цифры, «-» и «.»")
                .arg(Excerpt(E.Host));
        // Without a colon, the port set by the scheme (1883 or 8883) stays.
        if (Colon < 0)
            return QString();
        PortText = Rest.mid(Colon + 1);
    }
    bool Ok = false;
    const int Port = PortText.toInt(&Ok);
    // The port must be one to five digit characters and lie in range. For example, "" and "80a"
    // fail, and "65536" passes the digit check but fails the range.
    const bool Digits = !PortText.isEmpty() && PortText.size() <= 5
                     && std::all_of(PortText.begin(), PortText.end(), [](QChar C) { return C.isDigit(); });
    if (!Ok || !Digits || Port < 1 || Port > 65535)
        return QStringLiteral("порт «%1» — не число от 1 до 65535").arg(Excerpt(PortText));
    E.Port = Port;
    return QString();
}

// The login part before "@", percent-decoded; the problem, or an empty string.
QString TakeUser(QString& Rest, TMqttEndpoint& E)
{
    // Splits at the last '@', so "a@b@host" leaves the login "a@b", which is refused below.
    const qsizetype At = Rest.lastIndexOf(QLatin1Char('@'));
    if (At < 0)
        return QString();
    const QString Login = Rest.left(At);
    Rest = Rest.mid(At + 1);
    if (Login.contains(QLatin1Char('@')))
        return QStringLiteral("«@» в имени пользователя пишется как %40");
    // Decoding happens after the '@' check, so "%40" is how a user name carries '@'.
    E.User = QUrl::fromPercentEncoding(Login.toUtf8());
    if (E.User.isEmpty())
        return QStringLiteral("перед «@» не указано имя пользователя");
    return QString();
}

}  // namespace

QString TMqttEndpoint::Text() const
{
    // Round-trips the user: "a@b" is written as "a%40b@". The port is always written, even the
    // default.
    const QString Login = User.isEmpty() ? QString() : QString::fromLatin1(QUrl::toPercentEncoding(User)) + '@';
    const QString Name = Host.contains(QLatin1Char(':')) ? QLatin1Char('[') + Host + QLatin1Char(']') : Host;
    return QStringLiteral("%1://%2%3:%4").arg(Tls ? "mqtts" : "mqtt", Login, Name).arg(Port);
}

std::optional<TMqttEndpoint> ParseMqttUrl(const QString& Url, QString& Error)
{
    const QString Text = Url.trimmed();
    TMqttEndpoint E;
    QString Rest;
    // With neither scheme, Rest stays empty and the address is refused with Form, unless a
    // password or an empty address is reported first.
    if (Text.startsWith(QLatin1String("mqtt://"), Qt::CaseInsensitive)) {
        Rest = Text.mid(7);
    } else if (Text.startsWith(QLatin1String("mqtts://"), Qt::CaseInsensitive)) {
        E.Tls = true;
        E.Port = MqttsDefaultPort;
        Rest = Text.mid(8);
    }
    // A password typed into the address is never repeated in a message, whatever else is wrong.
    const qsizetype SchemeEnd = Text.indexOf(QLatin1String("://"));
    // Looks past any "://", even of an unknown scheme, so a password is caught whatever the
    // scheme.
    const QString Body = SchemeEnd < 0 ? Text : Text.mid(SchemeEnd + 3);
    const qsizetype At = Body.lastIndexOf(QLatin1Char('@'));
    const bool Secret = At >= 0 && Body.left(At).contains(QLatin1Char(':'));
    QString Problem;
    if (Secret)
        Problem = QStringLiteral("пароль в адресе не допускается: задайте его в переменной окружения "
                                 "SCOPEBENCH_MQTT_PASSWORD или в окне подключения");
    else if (Text.isEmpty())
        Problem = QStringLiteral("адрес брокера не задан");
    else if (Rest.isEmpty())
        Problem = Form;
    else if (Rest.endsWith(QLatin1Char('/')))
        Rest.chop(1);
    if (Problem.isEmpty()
        && (Rest.contains(QLatin1Char('/')) || Rest.contains(QLatin1Char('?')) || Rest.contains(QLatin1Char('#'))))
        Problem = QStringLiteral("у адреса брокера не бывает пути, «?» или «#»; ") + Form;
    // The login is removed first, so the host part never includes it.
    if (Problem.isEmpty())
        Problem = TakeUser(Rest, E);
    if (Problem.isEmpty())
        Problem = SplitHostPort(Rest, E);
    if (Problem.isEmpty())
        return E;
    // The Secret message leaves out the address, so the password is never echoed.
    Error = Secret ? QStringLiteral("Адрес брокера не принят: %1.").arg(Problem)
                   : QStringLiteral("Адрес брокера «%1» не принят: %2.").arg(Excerpt(Text), Problem);
    return std::nullopt;
}
