/*
 * Turns the --http and key settings into listening options and builds the address a browser opens.
 * WebViewOptionsFrom first calls ParseHttpListen, which splits the text at its last colon and
 * checks the port with ParsePort and the host with ParseHost. It then checks the key with
 * TokenIsSound. Keys are required, and must be long enough, for any address other than loopback.
 * Everything is checked on a copy, so the caller's options change only when every check passes.
 */
#include "operator/web/WebViewOptions.h"

namespace {

// Only one to five ASCII digits get through to toInt, so it cannot overflow or read a sign.
// "65536" passes the digit check but fails the range, "0" is refused, and "08080" gives 8080.
bool ParsePort(const QString& Text, quint16& Port)
{
    if (Text.isEmpty() || Text.size() > 5)
        return false;
    for (QChar C : Text)
        if (C < QLatin1Char('0') || C > QLatin1Char('9'))
            return false;
    const int Value = Text.toInt();
    if (Value < 1 || Value > 65535)
        return false;
    Port = quint16(Value);
    return true;
}

// An empty host (from "8080" or ":8080") or "localhost" in any case means 127.0.0.1. A bracketed
// host must be IPv6 and a bare one must be IPv4, so "::1:8080" splits into host "::1" and is
// refused.
bool ParseHost(QString Host, QHostAddress& Address)
{
    if (Host.isEmpty() || Host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) {
        Address = QHostAddress(QHostAddress::LocalHost);
        return true;
    }
    if (Host.startsWith(QLatin1Char('['))) {
        if (!Host.endsWith(QLatin1Char(']')))
            return false;
        Host = Host.mid(1, Host.size() - 2);
        return Address.setAddress(Host) && Address.protocol() == QAbstractSocket::IPv6Protocol;
    }
    return Address.setAddress(Host) && Address.protocol() == QAbstractSocket::IPv4Protocol;
}

// Only printable ASCII without space (0x21 to 0x7E) is accepted, so the toLatin1 in
// WebViewOptionsFrom loses nothing.
bool TokenIsSound(const QString& Token)
{
    if (Token.isEmpty())
        return false;
    for (QChar C : Token)
        if (C.unicode() < 0x21 || C.unicode() > 0x7E)
            return false;
    return true;
}

}  // namespace

bool ParseHttpListen(const QString& Text, QHostAddress& Address, quint16& Port, QString& Error)
{
    // The last colon keeps an IPv6 address's own colons in the host: "[::1]:8080" gives host
    // "[::1]" and port "8080".
    const qsizetype Colon = Text.lastIndexOf(QLatin1Char(':'));
    const bool Bracketed = Text.startsWith(QLatin1Char('['));
    // "8080" alone is a port; "::1" without brackets would be ambiguous and is refused below.
    const QString Host = Colon < 0 ? QString() : Text.left(Colon);
    const QString PortText = Colon < 0 ? Text : Text.mid(Colon + 1);
    // A bracket opened but not closed before the port colon, as in "[::1x:80", is refused here
    // with the general format message.
    if ((Bracketed && !Host.endsWith(QLatin1Char(']'))) || !ParsePort(PortText, Port)) {
        Error = QStringLiteral("Параметр --http: «%1» — нужен АДРЕС:ПОРТ, порт от 1 до 65535 "
                               "(например 127.0.0.1:8080, [::1]:8080 или :8080).")
                    .arg(Text);
        return false;
    }
    if (!ParseHost(Host, Address)) {
        Error = QStringLiteral("Параметр --http: «%1» — не IP-адрес (IPv6 пишется в скобках: [::1]:8080).").arg(Host);
        return false;
    }
    return true;
}

bool WebViewOptionsFrom(const QString& Http, const std::optional<QString>& TokenOption, const QByteArray& TokenVariable,
                        TWebViewOptions& Options, QString& Error)
{
    // All results go into Out, and Options is assigned only at the end, so a failure leaves the
    // caller's options unchanged.
    TWebViewOptions Out = Options;
    if (!ParseHttpListen(Http, Out.Address, Out.Port, Error))
        return false;
    // An option given empty still wins over the variable and is then refused by TokenIsSound. An
    // empty variable means no key.
    const QString Token = TokenOption ? *TokenOption : QString::fromUtf8(TokenVariable);
    const QString Where = TokenOption ? QStringLiteral("Параметр --token") : QStringLiteral("SCOPEBENCH_PANEL_TOKEN");
    if ((TokenOption || !TokenVariable.isEmpty()) && !TokenIsSound(Token)) {
        Error = QStringLiteral("%1: ключ должен быть непустым, из латинских букв, цифр и знаков ASCII, без пробелов.")
                    .arg(Where);
        return false;
    }
    if (Token.isEmpty() && !Out.Address.isLoopback()) {
        Error = QStringLiteral("Параметр --http: адрес %1 виден не только с этой машины — задайте ключ доступа: "
                               "--token КЛЮЧ или переменная окружения SCOPEBENCH_PANEL_TOKEN.")
                    .arg(Out.Address.toString());
        return false;
    }
    // Off this machine a short key could be guessed by trying.
    if (!Out.Address.isLoopback() && Token.size() < MinOpenTokenLength) {
        Error = QStringLiteral("%1: адрес %2 виден не только с этой машины — ключ должен быть не короче %3 знаков "
                               "(задан из %4).")
                    .arg(Where, Out.Address.toString())
                    .arg(MinOpenTokenLength)
                    .arg(Token.size());
        return false;
    }
    Out.Token = Token.toLatin1();
    Options = Out;
    return true;
}

QString PageAddress(const QHostAddress& Address, quint16 Port, const QString& HostName)
{
    bool Everywhere = false;
    for (const QHostAddress::SpecialAddress Any : {QHostAddress::Any, QHostAddress::AnyIPv4, QHostAddress::AnyIPv6})
        Everywhere = Everywhere || Address == QHostAddress(Any);
    QString Host = Everywhere && !HostName.isEmpty() ? HostName : Address.toString();
    if (!Everywhere && Address.protocol() == QAbstractSocket::IPv6Protocol)
        Host = QLatin1Char('[') + Host + QLatin1Char(']');
    return QStringLiteral("http://%1:%2/").arg(Host).arg(Port);
}
