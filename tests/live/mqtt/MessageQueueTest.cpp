/*
 * Exercises a queue that carries MQTT messages and link statuses from a writer to a reader, under
 * one bound on items and another on bytes. Push reports whether the reader has to be woken. Take
 * hands items out in batches and says through its flag whether more are waiting, and Coalesced and
 * Dropped count what the bounds cost. Past a bound, the newest message of a topic takes the place
 * of the one waiting, a topic with nothing waiting is kept up to twice the byte bound, and
 * statuses are never merged. Full turns on at half a bound, and WaitForRoom lets a writer block
 * until a Take brings the queue back below it.
 */
#include "live/mqtt/MessageQueue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// The payload is Value as decimal text, and Size is set to that text's length.
TMqttMessage Message(const char* Topic, int Value)
{
    TMqttMessage M;
    M.Topic = Topic;
    M.Payload = QByteArray::number(Value);
    M.Size = M.Payload.size();
    return M;
}

// Drains the queue three items at a time until Take clears More, keeping the items in the order
// they came out.
std::vector<TMessageQueue::TItem> TakeAll(TMessageQueue& Q)
{
    std::vector<TMessageQueue::TItem> All;
    for (bool More = true; More;) {
        auto Part = Q.Take(3, More);
        for (auto& Item : Part)
            All.push_back(std::move(Item));
    }
    return All;
}

// The bound of 100 items is never passed, so nothing is replaced and all 100 values come out in
// push order, across both topics.
TEST(MessageQueue, KeepsEveryMessageInOrderWithinItsBounds)
{
    TMessageQueue Q(100, 1 << 20);
    EXPECT_TRUE(Q.Push(Message("a", 0)));  // the reader was idle
    for (int I = 1; I < 100; ++I)
        EXPECT_FALSE(Q.Push(Message(I % 2 ? "b" : "a", I)));  // told once is enough
    const auto All = TakeAll(Q);
    ASSERT_EQ(All.size(), 100u);
    for (int I = 0; I < 100; ++I)
        EXPECT_EQ(All[std::size_t(I)].Message->Payload.toInt(), I);
    EXPECT_EQ(Q.Coalesced(), 0u);
    EXPECT_TRUE(Q.Push(Message("a", 0)));  // emptied: the reader must be told again
}

// Four items reach the bound. Each later push of a topic that has something waiting overwrites it
// in its place, which is why 10 leads and 11 sits where 3 was.
TEST(MessageQueue, PastItsBoundTheLatestValueOfATopicReplacesTheOneWaiting)
{
    TMessageQueue Q(4, 1 << 20);
    for (int I = 0; I < 4; ++I)
        Q.Push(Message(I == 0 ? "a" : "b", I));
    Q.Push(Message("a", 10));  // a's 0 is replaced
    Q.Push(Message("b", 11));  // b's latest waiting, 3, is replaced
    Q.Push(Message("c", 12));  // nothing of c waits: it is kept, past the bound
    const auto All = TakeAll(Q);
    std::vector<int> Values;
    for (const auto& Item : All)
        Values.push_back(Item.Message->Payload.toInt());
    EXPECT_EQ(Values, (std::vector<int>{10, 1, 2, 11, 12}));
    EXPECT_EQ(Q.Coalesced(), 2u);
    EXPECT_EQ(Q.Dropped(), 0u);
}

// The item bound of 1000 is never reached here, so only the byte bound decides. Its sums count the
// topic's characters as well as the payload's.
TEST(MessageQueue, ABoundOnBytesCoalescesTooAndDistinctTopicsStopAtTwiceIt)
{
    TMessageQueue Q(1000, 10);
    Q.Push(Message("a", 12345));      // 6 bytes
    Q.Push(Message("a", 67890));      // 12 > 10: replaces
    Q.Push(Message("bb", 1234567));   // 9 more: 15 <= 20, kept
    Q.Push(Message("ccc", 1234567));  // 25 > 20: dropped
    const auto All = TakeAll(Q);
    ASSERT_EQ(All.size(), 2u);
    EXPECT_EQ(All[0].Message->Payload, "67890");
    EXPECT_EQ(Q.Coalesced(), 1u);
    EXPECT_EQ(Q.Dropped(), 1u);
}

// With a bound of 2, the third push replaces a's 1 where it stood, so the value comes out before
// the Lost status pushed after it. Both statuses are kept even though each is past the bound.
TEST(MessageQueue, StatusesKeepTheirPlaceAndAreNeverMerged)
{
    TMessageQueue Q(2, 1 << 20);
    Q.Push(Message("a", 1));
    Q.Push(TLinkStatus{TLinkState::Lost, QStringLiteral("x"), 0});
    Q.Push(Message("a", 2));  // over the bound: replaces a's 1, before the status
    Q.Push(TLinkStatus{TLinkState::Connected, QString(), 0});
    const auto All = TakeAll(Q);
    ASSERT_EQ(All.size(), 3u);
    EXPECT_EQ(All[0].Message->Payload, "2");
    EXPECT_EQ(All[1].Status->State, TLinkState::Lost);
    EXPECT_EQ(All[2].Status->State, TLinkState::Connected);
}

// Five of ten items is half the bound, so Full turns on at the fifth push.
TEST(MessageQueue, HalfItsBoundsIsFullAndATakeMakesRoomForAWriterWaiting)
{
    TMessageQueue Q(10, 1 << 20);
    for (int I = 0; I < 4; ++I)
        Q.Push(Message("a", I));
    EXPECT_FALSE(Q.Full());
    Q.Push(Message("a", 4));
    EXPECT_TRUE(Q.Full());
    EXPECT_FALSE(Q.WaitForRoom(5));  // nobody reads: the wait ends by its time
    // One Take brings the count down to 4, below half, which ends the writer's wait before its
    // time runs out.
    std::thread Reader([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        bool More = false;
        Q.Take(1, More);
    });
    EXPECT_TRUE(Q.WaitForRoom(10000));
    Reader.join();
    EXPECT_FALSE(Q.Full());
    EXPECT_EQ(Q.Coalesced(), 0u);

    // Half of 100 bytes is 50. The first message is far below that, and a 60-byte payload passes
    // it.
    TMessageQueue Bytes(1000, 100);  // half the bytes is full as well
    Bytes.Push(Message("a", 1));
    EXPECT_FALSE(Bytes.Full());
    TMqttMessage Large = Message("b", 2);
    Large.Payload = QByteArray(60, '1');
    Bytes.Push(Large);
    EXPECT_TRUE(Bytes.Full());
}

// The bounds are too large to be reached by 200,000 messages, so none may be replaced. Alternating
// topics would show any loss as a gap in the sequence that the reader checks.
TEST(MessageQueue, AWriterThreadAndAReaderLoseNothing)
{
    TMessageQueue Q(1 << 20, 1 << 30);
    constexpr int Count = 200000;
    std::thread Writer([&] {
        for (int I = 0; I < Count; ++I)
            Q.Push(Message(I % 3 ? "x" : "y", I));
    });
    std::vector<int> Seen;
    while (int(Seen.size()) < Count) {
        bool More = false;
        for (const auto& Item : Q.Take(500, More))
            Seen.push_back(Item.Message->Payload.toInt());
    }
    Writer.join();
    for (int I = 0; I < Count; ++I)
        ASSERT_EQ(Seen[std::size_t(I)], I);
}

}  // namespace
