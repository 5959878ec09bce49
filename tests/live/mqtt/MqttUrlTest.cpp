#include "live/LiveBinding.h"
#include "live/mqtt/MqttOptions.h"
#include "live/mqtt/MqttUrl.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

struct TGood {
    const char* Url;
    bool Tls;
    const char* User;
    const char* Host;
    int Port;
};

const TGood Good[] = {
    {"mqtt://broker", false, "", "broker", 1883},
    {"mqtts://broker", true, "", "broker", 8883},
    {"MQTT://Broker.Example.org:1884/", false, "", "Broker.Example.org", 1884},
    {"  mqtt://127.0.0.1:65535  ", false, "", "127.0.0.1", 65535},
    {"mqtt://ivan@host", false, "ivan", "host", 1883},
    {"mqtts://a%40b@host:1", true, "a@b", "host", 1},
    {"mqtt://[::1]:1884", false, "", "::1", 1884},
    {"mqtt://[fe80::1]", false, "", "fe80::1", 1883},
    {"mqtt://plc_01", false, "", "plc_01", 1883},
};

TEST(MqttUrl, ReadsEveryPart)
{
    for (const TGood& G : Good) {
        QString Error;
        const std::optional<TMqttEndpoint> E = ParseMqttUrl(QString::fromUtf8(G.Url), Error);
        ASSERT_TRUE(E) << G.Url << ": " << Error.toStdString();
        EXPECT_EQ(E->Tls, G.Tls) << G.Url;
        EXPECT_EQ(E->User, QString::fromUtf8(G.User)) << G.Url;
        EXPECT_EQ(E->Host, QString::fromUtf8(G.Host)) << G.Url;
        EXPECT_EQ(E->Port, G.Port) << G.Url;
        // What a message shows reads back to the same place.
        const std::optional<TMqttEndpoint> Again = ParseMqttUrl(E->Text(), Error);
        ASSERT_TRUE(Again) << E->Text().toStdString();
        EXPECT_EQ(*Again, *E);
    }
}

struct TBad {
    const char* Url;
    const char* Says;  // a piece of the Russian reason
};

const TBad Bad[] = {
    {"", "не задан"},
    {"http://host", "ожидается mqtt://"},
    {"host:1883", "ожидается mqtt://"},
    {"mqtt://", "ожидается mqtt://"},
    {"mqtt://host:0", "порт «0»"},
    {"mqtt://host:65536", "порт «65536»"},
    {"mqtt://host:", "порт «»"},
    {"mqtt://host:12a", "порт «12a»"},
    {"mqtt://host:+5", "порт «+5»"},
    {"mqtt://host/path", "пути"},
    {"mqtt://host?x=1", "пути"},
    {"mqtt://@host", "не указано имя пользователя"},
    {"mqtt://::1", "квадратных скобках"},
    {"mqtt://[::1", "«]»"},
    {"mqtt://[nope]:1", "не адрес IPv6"},
    {"mqtt://[::1]x", "«:порт»"},
    {"mqtt://bad host", "не имя узла"},
    {"mqtt://-host", "не имя узла"},
    {"mqtt://a..b", "не имя узла"},
    {"mqtt://хост", "не имя узла"},
};

TEST(MqttUrl, RefusesWithAReasonNamingTheAddress)
{
    for (const TBad& B : Bad) {
        QString Error;
        EXPECT_FALSE(ParseMqttUrl(QString::fromUtf8(B.Url), Error)) << B.Url;
        EXPECT_TRUE(Error.contains(QString::fromUtf8(B.Says))) << B.Url << ": " << Error.toStdString();
        if (*B.Url) {
            EXPECT_TRUE(Error.contains(QString::fromUtf8(B.Url).trimmed())) << Error.toStdString();
        }
    }
}

TEST(MqttUrl, APasswordInTheAddressIsRefusedAndNeverRepeated)
{
    for (const char* Url : {"mqtt://ivan:s3cret@host", "mqtts://ivan:s3cret@host/x", "http://ivan:s3cret@host"}) {
        QString Error;
        EXPECT_FALSE(ParseMqttUrl(QString::fromUtf8(Url), Error)) << Url;
        EXPECT_TRUE(Error.contains(QStringLiteral("SCOPEBENCH_MQTT_PASSWORD"))) << Error.toStdString();
        EXPECT_FALSE(Error.contains(QStringLiteral("s3cret"))) << Error.toStdString();
    }
}

TEST(MqttOptions, PasswordComesFromTheEnvironment)
{
    setenv("SCOPEBENCH_MQTT_PASSWORD", "пароль", 1);
    EXPECT_EQ(PasswordFromEnvironment(), QStringLiteral("пароль"));
    unsetenv("SCOPEBENCH_MQTT_PASSWORD");
    EXPECT_TRUE(PasswordFromEnvironment().isEmpty());
}

TEST(MqttOptions, RefusesWhatCannotWork)
{
    QTemporaryDir Dir;
    TMqttOptions Base;
    Base.Endpoint = {true, QString(), QStringLiteral("host"), 8883};
    struct TCase {
        std::function<void(TMqttOptions&)> Change;
        QString Says;
    };
    const QString Missing = Dir.filePath(QStringLiteral("нет.pem"));
    const TCase Cases[] = {
        {[](TMqttOptions& O) { O.Qos = 2; }, QStringLiteral("QoS")},
        {[](TMqttOptions& O) { O.KeepAliveSeconds = 0; }, QStringLiteral("проверки связи")},
        {[&](TMqttOptions& O) { O.CaFile = Missing; }, Missing},
        {[&](TMqttOptions& O) { O.CaFile = Dir.path(); }, QStringLiteral("это не файл")},
        {[](TMqttOptions& O) { O.Endpoint.Host.clear(); }, QStringLiteral("не задан")},
    };
    QString Error;
    EXPECT_TRUE(CheckMqttOptions(Base, Error)) << Error.toStdString();
    for (const TCase& C : Cases) {
        TMqttOptions O = Base;
        C.Change(O);
        Error.clear();
        EXPECT_FALSE(CheckMqttOptions(O, Error)) << C.Says.toStdString();
        EXPECT_TRUE(Error.contains(C.Says)) << Error.toStdString();
    }
}

}  // namespace

TEST(MqttUrl, AHugeAddressOrBindingIsQuotedByItsFrontOnly)
{
    const QString Long(100000, u'x');
    QString Error;
    for (const QString& Url : {QStringLiteral("mqtt://") + Long + QStringLiteral(":99999"),
                               QStringLiteral("mqtt://host:") + Long, QStringLiteral("mqtt://[") + Long + u']'}) {
        EXPECT_FALSE(ParseMqttUrl(Url, Error));
        EXPECT_LT(Error.size(), 400) << Error.left(400).toStdString();
        EXPECT_TRUE(Error.contains(QChar(0x2026))) << Error.left(400).toStdString();
    }
    const std::vector<std::vector<TLiveBinding>> Bad = {
        {{QStringLiteral("a"), Long + u'#', QString(), 0}},
        {{QStringLiteral("a"), QStringLiteral("t"), Long, 0}},
        {{Long, QStringLiteral("t"), QString(), 0}, {Long, QStringLiteral("u"), QString(), 0}}};
    for (const auto& Bindings : Bad) {
        EXPECT_FALSE(CheckBindings(Bindings, Error));
        EXPECT_LT(Error.size(), 400) << Error.left(400).toStdString();
    }
}
