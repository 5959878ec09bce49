// The clipboard's text of indicators: what it holds reads back as a design, other texts are
// refused with a reason, and pasted ids are made free.
#include "app/commands/IndicatorClipboard.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

// Indicators go to clipboard text with IndicatorsToText and come back with IndicatorsFromText. The
// same bytes must also load through DesignFromBytes, so the text is a whole design document.
// Refusals are told apart only by how the message begins and by its closing full stop.
// UniqueIndicatorId is driven by a lambda that says whether a candidate id is taken.
QString Utf8(const char* Text)
{
    return QString::fromUtf8(Text);
}

TIndicatorDesign Indicator(const char* Id, TScopeKind Kind, int Left, int Top)
{
    TIndicatorDesign D;
    D.Id = QString::fromLatin1(Id);
    D.Kind = Kind;
    D.Left = Left;
    D.Top = Top;
    // The name has Cyrillic letters, guillemets and a trailing newline, so the text must carry
    // non-ASCII and control characters and give them back unchanged.
    D.Name = Utf8("Давление «1»\n");
    D.Range = {-50, 50, -35, -45, 35, 45};
    D.Source = TSourceDesign{QStringLiteral("plant/p"), QStringLiteral("/v"), 2.5L};
    return D;
}

TEST(IndicatorClipboardTest, TheTextIsADesignThatReadsBackTheSame)
{
    // Two kinds and a negative Top, so both the kind names and signed coordinates have to survive
    // the round trip.
    const std::vector<TIndicatorDesign> Indicators{Indicator("dial", skRing, 5, -7), Indicator("bar", skLine, 300, 20)};
    const std::optional<QByteArray> Text = IndicatorsToText(Indicators);
    ASSERT_TRUE(Text);
    // Any reader of design files takes it.
    TDesignError Error;
    const std::optional<TScopeDesign> Design = DesignFromBytes(*Text, QStringLiteral("x.scope"), Error);
    ASSERT_TRUE(Design) << Error.Message.toStdString();
    EXPECT_EQ(Design->Indicators, Indicators);
    QString Message;
    const auto Back = IndicatorsFromText(*Text, Message);
    ASSERT_TRUE(Back) << Message.toStdString();
    EXPECT_EQ(*Back, Indicators);
}

TEST(IndicatorClipboardTest, OtherTextsAreRefusedSayingWhy)
{
    TScopeDesign Empty;
    TDesignError Unused;
    // An empty design from the design writer is well-formed but lists no indicators; the optional
    // is dereferenced without a check.
    const QByteArray NoIndicators = *DesignToBytes(Empty, QString(), Unused);
    QByteArray BadKind = *IndicatorsToText({Indicator("dial", skRing, 0, 0)});
    // Relies on skRing being written as the quoted word ring; after the swap the text is still
    // well-formed but names a kind that does not exist.
    BadKind.replace("\"ring\"", "\"dial\"");
    // Only the start of each message is pinned, because the bad-kind message goes on to list the
    // kinds that are allowed.
    const struct {
        const char* Case;
        QByteArray Text;
        const char* Message;  // how the message begins
    } Cases[] = {
        {"nothing", "", "В буфере обмена нет индикаторов: он пуст или не содержит текста."},
        {"blanks", " \n\t", "В буфере обмена нет индикаторов: он пуст или не содержит текста."},
        {"words", "Привет, мир", "В буфере обмена нет индикаторов: там текст, а не индикаторы ScopeBench."},
        {"other JSON", R"({"a": 1})", "В буфере обмена нет индикаторов: там текст, а не индикаторы ScopeBench."},
        {"too long", QByteArray(DesignMaxFileSize + 1, 'x'),
         "В буфере обмена нет индикаторов: текст в нём длиннее 1 МБ."},
        {"no indicators", NoIndicators, "В буфере обмена нет индикаторов: список «indicators» пуст."},
        {"bad kind", BadKind,
         "Индикаторы из буфера обмена не вставлены: ключ «indicators[0].kind» — вид индикатора \"dial\" не существует "
         "(возможны "},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Case);
        QString Message;
        EXPECT_FALSE(IndicatorsFromText(C.Text, Message));
        EXPECT_TRUE(Message.startsWith(Utf8(C.Message))) << Message.toStdString();
        EXPECT_TRUE(Message.endsWith(u'.'));
    }
}

TEST(IndicatorClipboardTest, IdsTakenGetTheFirstFreeNumber)
{
    // This id is already IndicatorIdMaxLength long, so adding -2 would overrun it; two characters
    // of the stem are dropped first.
    const QString Long(IndicatorIdMaxLength, u'a');
    // Only a trailing dash and number counts as the suffix: a-b-7 keeps the stem a-b and starts
    // again at 2, and a bare -5 leaves no stem, so scope is used instead.
    const struct {
        QString Wanted;
        QStringList Taken;
        QString Expected;
    } Cases[] = {
        {QStringLiteral("dial"), {}, QStringLiteral("dial")},
        {QStringLiteral("dial"), {QStringLiteral("dial")}, QStringLiteral("dial-2")},
        {QStringLiteral("dial"), {QStringLiteral("dial"), QStringLiteral("dial-2")}, QStringLiteral("dial-3")},
        // A number of its own is replaced, not added to.
        {QStringLiteral("dial-2"), {QStringLiteral("dial-2")}, QStringLiteral("dial-3")},
        {QStringLiteral("a-b-7"), {QStringLiteral("a-b-7")}, QStringLiteral("a-b-2")},
        {QStringLiteral("-5"), {QStringLiteral("-5")}, QStringLiteral("scope-2")},
        // The stem is cut so the id stays an id.
        {Long, {Long}, QString(IndicatorIdMaxLength - 2, u'a') + QStringLiteral("-2")},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Wanted.toStdString());
        const QString Id =
            UniqueIndicatorId(C.Wanted, [&](const QString& Candidate) { return C.Taken.contains(Candidate); });
        EXPECT_EQ(Id, C.Expected);
        EXPECT_TRUE(IsIndicatorId(Id));
    }
}

}  // namespace
