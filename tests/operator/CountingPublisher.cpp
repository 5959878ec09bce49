/*
 * Start connects the publisher and then runs Run on its own thread. Run sends rounds paced by
 * steady_clock and appends each round's epoch time under FMutex. SentBy and SentAt read that list
 * from other threads. Stop sets FStopping and joins, and the destructor calls Stop.
 */
#include "CountingPublisher.h"

#include <QDateTime>

#include <algorithm>
#include <chrono>

TCountingPublisher::~TCountingPublisher()
{
    Stop();
}

bool TCountingPublisher::Start(int Port, const QString& Prefix, int Count, int RoundsPerSecond, QString& Error)
{
    if (!FPublisher.Connect(Port, Error))
        return false;
    FThread = std::thread([=, this] { Run(Prefix, Count, RoundsPerSecond); });
    return true;
}

void TCountingPublisher::Stop()
{
    FStopping = true;
    if (FThread.joinable())
        FThread.join();
}

qint64 TCountingPublisher::SentBy(qint64 Ms) const
{
    std::lock_guard Lock(FMutex);
    // Counts rounds stamped at or before Ms; with stamps 10, 15 and 20, SentBy(15) is 2.
    return std::upper_bound(FRoundMs.begin(), FRoundMs.end(), Ms) - FRoundMs.begin();
}

qint64 TCountingPublisher::SentAt(qint64 Round) const
{
    std::lock_guard Lock(FMutex);
    return Round >= 0 && Round < qint64(FRoundMs.size()) ? FRoundMs[std::size_t(Round)] : 0;
}

void TCountingPublisher::Run(QString Prefix, int Count, int RoundsPerSecond)
{
    std::vector<QByteArray> Topics;
    for (int I = 0; I < Count; ++I)
        Topics.push_back((Prefix + QString::number(I)).toUtf8());
    // At 200 rounds a second: 1000000 / 200 = 5000 µs.
    const auto Step = std::chrono::microseconds(1000000 / RoundsPerSecond);
    auto Due = std::chrono::steady_clock::now();
    for (qint64 Round = 0; !FStopping; ++Round) {
        // Behind time (a busy machine), the rounds due go out at once, none skipped.
        std::this_thread::sleep_until(Due);
        Due += Step;
        const QByteArray Payload = QByteArray::number(Round);
        for (const QByteArray& Topic : Topics)
            if (!FPublisher.Post(Topic, Payload, 1)) {
                FFailed = true;
                // A failed round is not stamped, so SentBy never counts it.
                return;
            }
        std::lock_guard Lock(FMutex);
        FRoundMs.push_back(QDateTime::currentMSecsSinceEpoch());
    }
}
