/*
 * Checks that the panel's JSON state reports a zone for an indicator only while its quality is
 * good. It drives a panel of two indicators through live events and reads the state back after
 * each one. Controlled builds a threshold-mode indicator, Event builds a live event that changes
 * quality, and Item picks one indicator's object out of the state's "indicators" array. The driver
 * is put offline before any event arrives.
 */
#include "graphics/TImage.h"
#include "live/LiveClock.h"
#include "live/PanelDriver.h"
#include "panel/Panel.h"
#include "support/TestPictures.h"
#include "operator/PanelState.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// Builds a line indicator at left 10 and the given top, in threshold mode, fed from the source
// "t/" plus its id. With these range numbers a value of 90 falls in the alarm zone and 0 in the
// positive one, as the test below expects.
TIndicatorDesign Controlled(const char* Id, int Top)
{
    TIndicatorDesign D;
    D.Id = QString::fromLatin1(Id);
    D.Kind = skLine;
    D.Left = 10;
    D.Top = Top;
    D.Range = {-100, 100, -50, -80, 50, 80};
    D.Mode = vcThreshold;
    D.Source = TSourceDesign{QStringLiteral("t/") + D.Id, QString(), 0};
    return D;
}

// Marks every event as a change of quality and stamps it with the live clock's current time. Value
// may be empty for an event that carries only a quality.
TLiveEvent Event(const char* Id, std::optional<double> Value, TValueQuality Quality)
{
    TLiveEvent E;
    E.Id = QString::fromLatin1(Id);
    E.Value = Value;
    E.Quality = Quality;
    E.QualityChanged = true;
    E.TimeMs = LiveNowMs();
    return E;
}

// Parses the whole state JSON on each call and returns the first indicator whose id matches. When
// none matches it returns an empty object, whose value("zone") is undefined rather than null, so a
// missing indicator fails the isNull checks below instead of passing them.
QJsonObject Item(const TPanelFrameSource& Source, const QString& Id)
{
    const QJsonArray Items =
        QJsonDocument::fromJson(Source.StateJson()).object().value(QStringLiteral("indicators")).toArray();
    for (const QJsonValue& V : Items)
        if (V.toObject().value(QStringLiteral("id")).toString() == Id)
            return V.toObject();
    return {};
}

// The state's zone agrees with the picture: an indicator that is not good shows none, whatever
// value it last had; a good one shows the zone of its value.
TEST(PanelState, AZoneOnlyWhileTheValueIsGood)
{
    TImage Image;
    Image.Picture().AssignImage(SmoothPicture(260, 240));
    Image.SetWidth(260);
    Image.SetHeight(240);
    TPanel Panel(Image);
    ASSERT_TRUE(Panel.Add(Controlled("a", 10)));
    ASSERT_TRUE(Panel.Add(Controlled("n", 120)));
    TPanelDriver Driver(Panel);
    TPanelFrameSource Source(Panel, Driver);
    Driver.SetOffline();

    const QString A = QStringLiteral("a"), N = QStringLiteral("n"), Zone = QStringLiteral("zone");
    EXPECT_TRUE(Item(Source, N).value(Zone).isNull()) << "never received";
    Driver.Apply(Event("a", 90, TValueQuality::Good));
    // The zone is read after a paint here, but the loop below reads the state straight after Apply
    // with no paint in between.
    Driver.PaintPending();
    EXPECT_EQ(Item(Source, A).value(Zone).toString(), QStringLiteral("alarm"));
    // Each non-good quality, applied with no value, must clear the zone, while the state's quality
    // field names that quality by its token.
    for (TValueQuality Q : {TValueQuality::Bad, TValueQuality::Stale, TValueQuality::Offline}) {
        Driver.Apply(Event("a", std::nullopt, Q));
        EXPECT_TRUE(Item(Source, A).value(Zone).isNull()) << QualityToken(Q);
        EXPECT_EQ(Item(Source, A).value(QStringLiteral("quality")).toString(), QLatin1String(QualityToken(Q)));
    }
    // Going back to good with 0 must give "positive", so the zone follows the newest good value
    // and not the earlier alarm.
    Driver.Apply(Event("a", 0, TValueQuality::Good));
    Driver.PaintPending();
    EXPECT_EQ(Item(Source, A).value(Zone).toString(), QStringLiteral("positive"));
}

}  // namespace
