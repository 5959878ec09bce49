// The status bar's text of what drives the indicators, and the source fields' texts read back.
#include "app/window/LinkStatusText.h"
#include "app/window/SourceEdit.h"

#include <gtest/gtest.h>

namespace {

// One row of the table below: Name labels the case in test output, and NowMs is the clock passed
// to DataStatusText, measured against Link.NextAttemptMs.
struct TStatusCase {
    const char* Name;
    TDataStatus Status;
    qint64 NowMs;
    const char* Text;
};

TDataStatus Live(TLinkState State, qint64 NextMs, quint64 Received, const char* Host = "127.0.0.1")
{
    TDataStatus S;
    S.Mode = TDataStatus::TMode::Live;
    S.Endpoint = {false, QString(), QString::fromUtf8(Host), 1884};
    S.Link.State = State;
    S.Link.NextAttemptMs = NextMs;
    S.Received = Received;
    return S;
}

// The replay path has a folder, a space and Cyrillic letters, yet the expected texts name only
// "смена 2.csv", so the folder is dropped. An empty Record leaves RecordFile empty, and the text
// then has no "; запись в …" tail.
TDataStatus Replayed(bool Done, const char* Record)
{
    TDataStatus S;
    S.Mode = TDataStatus::TMode::Replay;
    S.ReplayFile = QStringLiteral("/data/смена 2.csv");
    S.ReplayDone = Done;
    S.Received = 7;
    S.RecordFile = QString::fromUtf8(Record);
    return S;
}

// Only RecordFile is set and Mode stays at its default, so the text is the recording part alone,
// "Запись в out.csv".
TDataStatus RecordingOnly()
{
    TDataStatus S;
    S.RecordFile = QStringLiteral("/tmp/out.csv");
    return S;
}

// Test names in ctest: the case's name, not its bytes.
void PrintTo(const TStatusCase& Case, std::ostream* Out)
{
    *Out << Case.Name;
}

class StatusTextTest : public ::testing::TestWithParam<TStatusCase> {};

// Worked rounding: Lost at 10000 with now 1000 leaves 9000 ms, shown as 9 s. At 9001 the 999 ms
// left round up to 1 s. At 10500 the attempt is past, shown as «сейчас». Refused at 31000 with now
// 1000 shows 30 s.
TEST_P(StatusTextTest, SaysWhatDrivesTheIndicators)
{
    // The text is compared as UTF-8 bytes, so each Cyrillic letter, the ellipsis and the spacing
    // must match exactly.
    EXPECT_EQ(DataStatusText(GetParam().Status, GetParam().NowMs).toStdString(), GetParam().Text);
}

// The seconds to the next attempt round up, so that «через 0 с» never shows while one is due.
INSTANTIATE_TEST_SUITE_P(
    Cases, StatusTextTest,
    ::testing::Values(
        TStatusCase{"nothing", TDataStatus{}, 0, ""},
        TStatusCase{"connecting", Live(TLinkState::Connecting, 0, 0), 0, "Подключение: 127.0.0.1:1884…, значений: 0"},
        TStatusCase{"connected", Live(TLinkState::Connected, 0, 42), 0, "Подключено: 127.0.0.1:1884, значений: 42"},
        TStatusCase{"ipv6", Live(TLinkState::Connected, 0, 1, "::1"), 0, "Подключено: [::1]:1884, значений: 1"},
        TStatusCase{"lost", Live(TLinkState::Lost, 10000, 3), 1000, "Нет связи, повтор через 9 с, значений: 3"},
        TStatusCase{"lostPart", Live(TLinkState::Lost, 10000, 3), 9001, "Нет связи, повтор через 1 с, значений: 3"},
        TStatusCase{"due", Live(TLinkState::Lost, 10000, 3), 10500, "Нет связи, повтор сейчас, значений: 3"},
        TStatusCase{"refused", Live(TLinkState::Refused, 31000, 0), 1000,
                    "Вход отклонён, повтор через 30 с, значений: 0"},
        TStatusCase{"replay", Replayed(false, ""), 0, "Воспроизведение: смена 2.csv, значений: 7"},
        TStatusCase{"replayed", Replayed(true, "/tmp/r.csv"), 0,
                    "Запись воспроизведена: смена 2.csv, значений: 7; запись в r.csv"},
        TStatusCase{"recording", RecordingOnly(), 0, "Запись в out.csv"}),
    [](const ::testing::TestParamInfo<TStatusCase>& Info) { return std::string(Info.param.Name); });

// Each typed triple is parsed, then shown again. A blank topic gives no source, even with "0"
// typed in the last field. The topic is trimmed. "1,5" is read in the Russian locale, and an empty
// number becomes 0, which is shown back as an empty field.
TEST(SourceTexts, GoodTextsGiveTheSourceAndItsTextsGiveThemBack)
{
    // The locale is fixed so that the comma case and the "2,25" shown back do not depend on the
    // machine's settings.
    const QLocale Russian(QLocale::Russian, QLocale::Russia);
    struct TCase {
        TSourceTexts Typed;
        std::optional<TSourceDesign> Source;
        TSourceTexts Shown;
    } Cases[] = {
        {{}, std::nullopt, {}},
        {{QStringLiteral(" "), QString(), QStringLiteral("0")}, std::nullopt, {}},
        {{QStringLiteral(" plant/t "), QStringLiteral("/a/0"), QStringLiteral("1,5")},
         TSourceDesign{QStringLiteral("plant/t"), QStringLiteral("/a/0"), 1.5L},
         {QStringLiteral("plant/t"), QStringLiteral("/a/0"), QStringLiteral("1,5")}},
        // A point is taken too, whatever the locale.
        {{QStringLiteral("t"), QString(), QStringLiteral("2.25")},
         TSourceDesign{QStringLiteral("t"), QString(), 2.25L},
         {QStringLiteral("t"), QString(), QStringLiteral("2,25")}},
        {{QStringLiteral("t"), QString(), QString()},
         TSourceDesign{QStringLiteral("t"), QString(), 0},
         {QStringLiteral("t"), QString(), QString()}},
    };
    for (const TCase& C : Cases) {
        // Starts from an unrelated source each time, so the check proves that the call overwrites
        // it, down to nullopt for a blank topic.
        std::optional<TSourceDesign> Source = TSourceDesign{QStringLiteral("old"), QString(), 9};
        QString Error;
        // ASSERT stops the loop at the first refused case and prints the error it gave.
        ASSERT_TRUE(SourceFromTexts(QStringLiteral("x"), C.Typed, Source, Error, Russian)) << Error.toStdString();
        EXPECT_EQ(Source, C.Source) << C.Typed.Topic.toStdString();
        // Round trip: the shown texts are the normalised ones, such as the trimmed topic and a
        // comma in place of a point.
        EXPECT_EQ(SourceTexts(Source, Russian), C.Shown) << C.Typed.Topic.toStdString();
    }
}

TEST(SourceTexts, ANullCharacterOrAnOverlongTopicIsRefusedAsTheLinkWould)
{
    // One topic has an embedded NUL and the other is 70000 characters long. Both are refused, and
    // this call passes no locale argument.
    for (const QString& Topic : {QStringLiteral("a") + QChar(0) + QStringLiteral("b"), QString(70000, u'a')}) {
        std::optional<TSourceDesign> Source;
        QString Error;
        EXPECT_FALSE(SourceFromTexts(QStringLiteral("x"), {Topic, QString(), QString()}, Source, Error));
        // The error must name the topic field by its shown label.
        EXPECT_TRUE(Error.contains(QStringLiteral("поле «Тема»"))) << Error.toStdString();
        // On refusal the output source stays empty.
        EXPECT_FALSE(Source);
    }
}

}  // namespace
