/*
 * Checks how the web view's command-line settings are read: the listen text, the page address
 * shown to the user, and the access key. `ParseHttpListen` turns the listen text into an address
 * and a port, or an error that begins with the `--http` option. `WebViewOptionsFrom` combines the
 * listen text, the `--token` option and the `SCOPEBENCH_PANEL_TOKEN` variable into
 * `TWebViewOptions`. It refuses an address off loopback unless there is a key of at least 16
 * characters. `PageAddress` builds the URL from the bound address and a host name.
 */
#include "operator/web/WebViewOptions.h"

#include <gtest/gtest.h>

namespace {

struct TListenCase {
    const char* Text;
    // A null `Address` means the text must be refused, and then `Port` is not checked.
    const char* Address;  // nullptr: refused
    quint16 Port;
};

TEST(WebViewOptions, ListenAddressForms)
{
    // A bare port, or one with an empty host, binds loopback; `localhost` is the only name taken.
    // IPv6 needs brackets and a port, while IPv4 must not be bracketed. The port must be plain
    // digits from 1 to 65535, so 65536, 0, a sign or a trailing letter is refused.
    const TListenCase Cases[] = {
        {"8080", "127.0.0.1", 8080},
        {":8080", "127.0.0.1", 8080},
        {"localhost:80", "127.0.0.1", 80},
        {"0.0.0.0:65535", "0.0.0.0", 65535},
        {"192.168.1.5:8080", "192.168.1.5", 8080},
        {"[::1]:8080", "::1", 8080},
        {"[::]:1", "::", 1},
        {"::1:8080", nullptr, 0},
        {"[::1]", nullptr, 0},
        {"[::1:8080", nullptr, 0},
        {"127.0.0.1", nullptr, 0},
        {"127.0.0.1:", nullptr, 0},
        {"127.0.0.1:0", nullptr, 0},
        {"127.0.0.1:65536", nullptr, 0},
        {"127.0.0.1:80a", nullptr, 0},
        {"127.0.0.1:+80", nullptr, 0},
        {"example.org:80", nullptr, 0},
        {"[127.0.0.1]:80", nullptr, 0},
        {"", nullptr, 0},
    };
    for (const TListenCase& C : Cases) {
        QHostAddress Address;
        quint16 Port = 0;
        QString Error;
        const bool Ok = ParseHttpListen(QString::fromLatin1(C.Text), Address, Port, Error);
        // The assertion ends the test at the first case accepted or refused wrongly, and prints
        // the text and the error.
        ASSERT_EQ(Ok, C.Address != nullptr) << C.Text << ": " << Error.toStdString();
        if (Ok) {
            EXPECT_EQ(Address, QHostAddress(QString::fromLatin1(C.Address))) << C.Text;
            EXPECT_EQ(Port, C.Port) << C.Text;
        } else {
            // Every refusal names the `--http` option at the start of its message.
            EXPECT_TRUE(Error.startsWith(QStringLiteral("Параметр --http"))) << Error.toStdString();
        }
    }
}

TEST(WebViewOptions, ThePageIsNamedInFullAndReachably)
{
    const struct {
        QHostAddress Address;
        const char* Page;
    } Cases[] = {
        {QHostAddress(QHostAddress::LocalHost), "http://127.0.0.1:8080/"},
        {QHostAddress(QHostAddress::LocalHostIPv6), "http://[::1]:8080/"},
        {QHostAddress(QStringLiteral("127.0.0.2")), "http://127.0.0.2:8080/"},
        // On every address the host's name, which a browser on another machine can use.
        {QHostAddress(QHostAddress::Any), "http://bench-pc:8080/"},
        {QHostAddress(QHostAddress::AnyIPv4), "http://bench-pc:8080/"},
        {QHostAddress(QHostAddress::AnyIPv6), "http://bench-pc:8080/"},
    };
    // A wildcard address gives the host name passed in, because it listens on all interfaces. A
    // specific address gives its literal, with IPv6 in brackets.
    for (const auto& C : Cases)
        EXPECT_EQ(PageAddress(C.Address, 8080, QStringLiteral("bench-pc")), QString::fromLatin1(C.Page)) << C.Page;
}

TEST(WebViewOptions, AnOpenAddressNeedsAKey)
{
    TWebViewOptions O;
    QString Error;
    // An open address with no key from either source is refused, and the message points to both
    // places a key can come from.
    EXPECT_FALSE(WebViewOptionsFrom(QStringLiteral("0.0.0.0:8080"), std::nullopt, {}, O, Error));
    EXPECT_TRUE(Error.contains(QStringLiteral("--token")) && Error.contains(QStringLiteral("SCOPEBENCH_PANEL_TOKEN")))
        << Error.toStdString();
    EXPECT_FALSE(WebViewOptionsFrom(QStringLiteral("[::]:8080"), std::nullopt, {}, O, Error));
    // `O` was default-built with port 0, so 0 here shows that a refusal wrote nothing.
    EXPECT_EQ(O.Port, 0) << "a refusal leaves the options as they were";

    // The variable's key is used when the option is absent; `from-env-0123456` is exactly 16
    // characters.
    ASSERT_TRUE(WebViewOptionsFrom(QStringLiteral("0.0.0.0:8080"), std::nullopt, "from-env-0123456", O, Error));
    EXPECT_EQ(O.Token, "from-env-0123456");
    EXPECT_EQ(O.Port, 8080);
    ASSERT_TRUE(WebViewOptionsFrom(QStringLiteral("0.0.0.0:8080"), QStringLiteral("opt-0123456789ab"),
                                   "from-env-0123456", O, Error));
    EXPECT_EQ(O.Token, "opt-0123456789ab") << "the option comes before the variable";
    // Loopback needs no key. The token is empty again after earlier successes, so a success
    // replaces the whole options.
    ASSERT_TRUE(WebViewOptionsFrom(QStringLiteral("8081"), std::nullopt, {}, O, Error));
    EXPECT_TRUE(O.Token.isEmpty());
    EXPECT_TRUE(O.Address.isLoopback());
}

// Off loopback a key must be long enough not to be guessed; on loopback any sound key does.
TEST(WebViewOptions, AnOpenAddressRefusesAShortKey)
{
    struct TCase {
        const char* Http;
        const char* Token;
        bool Ok;
    };
    // Off loopback, 15 characters fail and 16 pass. On loopback, even one character is accepted.
    const TCase Cases[] = {
        {"0.0.0.0:8080", "0123456789abcde", false},
        {"[::]:8080", "short", false},
        {"0.0.0.0:8080", "0123456789abcdef", true},
        {"127.0.0.1:8080", "k", true},
        {"[::1]:8080", "k", true},
    };
    for (const TCase& C : Cases) {
        TWebViewOptions O;
        QString Error;
        EXPECT_EQ(WebViewOptionsFrom(QString::fromLatin1(C.Http), QString::fromLatin1(C.Token), {}, O, Error), C.Ok)
            << C.Http << " " << C.Token;
        if (!C.Ok) {
            EXPECT_TRUE(Error.startsWith(QStringLiteral("Параметр --token")) && Error.contains(QStringLiteral("16")))
                << Error.toStdString();
            EXPECT_EQ(O.Port, 0);
        }
    }
    TWebViewOptions O;
    QString Error;
    // A bad key from the variable is reported under the variable's name, not the option's.
    EXPECT_FALSE(WebViewOptionsFrom(QStringLiteral("0.0.0.0:8080"), std::nullopt, "env-short", O, Error));
    EXPECT_TRUE(Error.startsWith(QStringLiteral("SCOPEBENCH_PANEL_TOKEN"))) << Error.toStdString();
}

TEST(WebViewOptions, KeysThatCannotTravelAreRefused)
{
    // These are refused even on loopback. An empty `QString` option is rejected, unlike
    // `std::nullopt`, which means no option was given.
    for (const QString& Bad : {QString(), QStringLiteral("a b"), QStringLiteral("ключ"), QStringLiteral("a\tb")}) {
        TWebViewOptions O;
        QString Error;
        EXPECT_FALSE(WebViewOptionsFrom(QStringLiteral("127.0.0.1:8080"), Bad, {}, O, Error)) << Bad.toStdString();
        EXPECT_TRUE(Error.startsWith(QStringLiteral("Параметр --token"))) << Error.toStdString();
    }
    TWebViewOptions O;
    QString Error;
    EXPECT_FALSE(WebViewOptionsFrom(QStringLiteral("127.0.0.1:8080"), std::nullopt, "a b", O, Error));
    EXPECT_TRUE(Error.startsWith(QStringLiteral("SCOPEBENCH_PANEL_TOKEN"))) << Error.toStdString();
}

}  // namespace
