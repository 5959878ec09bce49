#include "secrets/PasswordStore.h"

#include <gtest/gtest.h>

#include <QUuid>

namespace {

// A key no other run uses, on the broker address a user would type.
QString FreshKey(const QString& User)
{
    return QStringLiteral("mqtt://%1@127.0.0.1:%2").arg(User, QUuid::createUuid().toString(QUuid::Id128).left(4));
}

}  // namespace

TEST(SecretStore, KeepsReplacesAndForgetsAPassword)
{
    const QString Key = FreshKey(QStringLiteral("operator"));
    QString Error;
    std::optional<QString> Read = ReadStoredPassword(Key, Error);
    EXPECT_FALSE(Read) << Read->toStdString();
    EXPECT_TRUE(Error.isEmpty()) << Error.toStdString();

    // Blanks, quotes and Cyrillic are a password's own: they come back exactly.
    for (const QString& Password : {QStringLiteral("s3cret"), QStringLiteral(" пароль с пробелом \"'\\ ")}) {
        ASSERT_TRUE(StorePassword(Key, Password, Error)) << Error.toStdString();
        Read = ReadStoredPassword(Key, Error);
        ASSERT_TRUE(Read) << Error.toStdString();
        EXPECT_EQ(*Read, Password);
    }

    ASSERT_TRUE(ForgetPassword(Key, Error)) << Error.toStdString();
    Read = ReadStoredPassword(Key, Error);
    EXPECT_FALSE(Read);
    EXPECT_TRUE(Error.isEmpty()) << Error.toStdString();
    // Forgetting what is not kept is no failure: «Запомнить» unticked twice in a row.
    EXPECT_TRUE(ForgetPassword(Key, Error)) << Error.toStdString();
}

TEST(SecretStore, OneEntryPerBrokerAddress)
{
    TMqttEndpoint Plain{false, QStringLiteral("u"), QStringLiteral("127.0.0.1"), 18830};
    TMqttEndpoint Tls = Plain;
    Tls.Tls = true;
    TMqttEndpoint Other = Plain;
    Other.User = QStringLiteral("v");
    QString Error;
    ASSERT_TRUE(StorePassword(PasswordKey(Plain), QStringLiteral("plain"), Error)) << Error.toStdString();
    ASSERT_TRUE(StorePassword(PasswordKey(Tls), QStringLiteral("tls"), Error)) << Error.toStdString();
    ASSERT_TRUE(ForgetPassword(PasswordKey(Other), Error)) << Error.toStdString();
    EXPECT_EQ(ReadStoredPassword(PasswordKey(Plain), Error).value_or(QString()), QStringLiteral("plain"));
    EXPECT_EQ(ReadStoredPassword(PasswordKey(Tls), Error).value_or(QString()), QStringLiteral("tls"));
    EXPECT_FALSE(ReadStoredPassword(PasswordKey(Other), Error));
    EXPECT_TRUE(ForgetPassword(PasswordKey(Plain), Error));
    EXPECT_TRUE(ForgetPassword(PasswordKey(Tls), Error));
}

TEST(SecretStore, KeyIsTheAddressWithItsPort)
{
    QString Error;
    const std::optional<TMqttEndpoint> E = ParseMqttUrl(QStringLiteral("mqtts://operator@broker.local"), Error);
    ASSERT_TRUE(E) << Error.toStdString();
    EXPECT_EQ(PasswordKey(*E), QStringLiteral("mqtts://operator@broker.local:8883"));
}

// No secret service on the bus: every call fails with a Russian reason and nothing is written
// anywhere else in its place.
TEST(NoSecretService, EveryCallFailsWithAReason)
{
    const QString Key = FreshKey(QStringLiteral("nobody"));
    QString Error;
    EXPECT_FALSE(StorePassword(Key, QStringLiteral("x"), Error));
    EXPECT_TRUE(Error.contains(QStringLiteral("хранилищ"), Qt::CaseInsensitive)) << Error.toStdString();
    Error.clear();
    EXPECT_FALSE(ReadStoredPassword(Key, Error));
    EXPECT_TRUE(Error.contains(QStringLiteral("хранилищ"), Qt::CaseInsensitive)) << Error.toStdString();
}
