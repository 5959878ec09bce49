/*
 * Floods the junk topics through one broker client in alternating windows. Each loop writes an on
 * mark, floods until ten seconds later or the run's end, writes an off mark, then keeps the
 * connection pumped but silent for the same span. The window file is flushed after every off mark,
 * so a reader sees each finished window while the run goes on.
 */
#include "soak/GarbagePublisher.h"

#include "soak/BrokerClient.h"
#include "soak/GarbagePayloads.h"
#include "soak/SoakClock.h"
#include "soak/SoakTopics.h"

#include <QFile>

namespace {

constexpr qint64 WindowMs = 10'000;

// One window of garbage until EndMs; the bytes sent.
qint64 Flood(TBrokerClient& Client, TGarbagePayloads& Payloads, qint64 EndMs)
{
    qint64 Bytes = 0;
    for (qint64 I = 0; LiveNowMs() < EndMs;) {
        Client.Pump();
        if (!Client.Connected() || Client.Busy()) {
            // Nothing more goes out until the socket has taken the last one: memory stays bounded.
            SleepUntilMs(LiveNowMs() + 1);
            continue;
        }
        const QByteArray Payload = Payloads.Next();
        if (Client.Publish(I % 2 == 0 ? JunkTopic : JunkJsonTopic, Payload))
            Bytes += Payload.size();
        ++I;
    }
    return Bytes;
}

}  // namespace

int RunGarbagePublisher(int Port, double Seconds, const QString& WindowFile, QTextStream& Out)
{
    QFile Windows(WindowFile);
    if (!Windows.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        Out << QStringLiteral("Файл «%1» не создан: %2.\n").arg(WindowFile, Windows.errorString());
        return 1;
    }
    TBrokerClient Client(Port);
    // Seeded from the clock, so each run's random payloads differ.
    TGarbagePayloads Payloads{unsigned(LiveNowMs())};
    const qint64 End = LiveNowMs() + qint64(Seconds * 1000);
    qint64 Bytes = 0;
    while (LiveNowMs() < End) {
        Windows.write("on " + QByteArray::number(LiveNowMs()) + '\n');
        Bytes += Flood(Client, Payloads, std::min(End, LiveNowMs() + WindowMs));
        Windows.write("off " + QByteArray::number(LiveNowMs()) + '\n');
        Windows.flush();
        // The connection stays up and quiet meanwhile.
        for (const qint64 Quiet = std::min(End, LiveNowMs() + WindowMs); LiveNowMs() < Quiet;) {
            Client.Pump();
            SleepUntilMs(LiveNowMs() + 10);
        }
    }
    Out << QStringLiteral("Издатель мусора: отправлено %1 сообщений, %2 МБ.\n")
               .arg(Client.Sent)
               .arg(double(Bytes) / (1 << 20), 0, 'f', 1);
    return 0;
}
