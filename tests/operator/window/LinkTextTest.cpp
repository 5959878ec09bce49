/*
 * Checks LinkText, the link status line, on a table of states against a fixed Now of 100000 ms.
 * Time left before the next attempt is rounded up to whole seconds, so 1 ms reads as 1 s and 2500
 * ms as 3 s; once NextMs is already past, the line says an attempt is in progress.
 */
#include "operator/window/LinkText.h"

#include <gtest/gtest.h>

namespace {

TEST(LinkText, NamesTheBrokerAndCountsWholeSecondsUpToTheNextAttempt)
{
    const qint64 Now = 100000;
    const struct {
        const char* Name;
        TLinkState State;
        qint64 NextMs;
        const char* Says;
    } Rows[] = {
        {"Connecting", TLinkState::Connecting, 0, "Подключение: h:1883…"},
        {"Connected", TLinkState::Connected, 0, "Подключено: h:1883"},
        {"LostPartSecond", TLinkState::Lost, Now + 1, "Нет связи, повтор через 1 с"},
        {"LostTwoAndAHalf", TLinkState::Lost, Now + 2500, "Нет связи, повтор через 3 с"},
        {"LostAttemptUnderWay", TLinkState::Lost, Now - 10, "Нет связи, подключение…"},
        {"Refused", TLinkState::Refused, Now + 30000, "Вход отклонён брокером h:1883, повтор через 30 с"},
        {"Stopped", TLinkState::Idle, 0, "Нет связи: h:1883"},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        // The message inside the state is passed as "ignored", and none of the expected lines
        // contain it.
        EXPECT_EQ(LinkText({Row.State, QStringLiteral("ignored"), Row.NextMs}, QStringLiteral("h:1883"), Now),
                  QString::fromUtf8(Row.Says));
    }
}

}  // namespace
