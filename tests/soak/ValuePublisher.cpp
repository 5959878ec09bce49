/*
 * Publishes values on a schedule computed from the start time, alternating between the plain and
 * the JSON topic. Each payload is the publish time in ms since BaseMs. The marker flips between 80
 * and 20 every MarkerIntervalMs. Its absolute publish time is logged only when Publish succeeds.
 * Client.Pump runs during every wait so the connection is serviced between values.
 */
#include "soak/ValuePublisher.h"

#include "soak/BrokerClient.h"
#include "soak/SoakClock.h"
#include "soak/SoakTopics.h"

#include <QFile>

int RunValuePublisher(int Port, double Seconds, int Rate, qint64 BaseMs, const QString& MarkerFile, QTextStream& Out)
{
    QFile Markers(MarkerFile);
    if (!Markers.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        Out << QStringLiteral("Файл «%1» не создан: %2.\n").arg(MarkerFile, Markers.errorString());
        return 1;
    }
    TBrokerClient Client(Port);
    qint64 NextMarker = LiveNowMs() + MarkerIntervalMs;
    bool MarkerHigh = false;
    const qint64 Start = LiveNowMs();
    const qint64 End = Start + qint64(Seconds * 1000);
    // Whole milliseconds per value would round 1,000/s down; the schedule counts in microseconds.
    const qint64 StepUs = 1'000'000 / Rate;
    for (qint64 I = 0;; ++I) {
        const qint64 Due = Start + I * StepUs / 1000;
        if (Due >= End)
            break;
        while (LiveNowMs() < Due) {
            Client.Pump();
            SleepUntilMs(std::min(Due, LiveNowMs() + 1));
        }
        Client.Pump();
        const QByteArray Now = QByteArray::number(LiveNowMs() - BaseMs);
        if (I % 2 == 0)
            Client.Publish(PlainTopic, Now);
        else
            Client.Publish(JsonTopic, "{\"v\": " + Now + ", \"n\": " + QByteArray::number(I) + "}");
        if (LiveNowMs() >= NextMarker) {
            NextMarker += MarkerIntervalMs;
            MarkerHigh = !MarkerHigh;
            const qint64 At = LiveNowMs();
            if (Client.Publish(MarkerTopic, MarkerHigh ? "80" : "20"))
                Markers.write(QByteArray::number(At) + '\n');
        }
    }
    Out << QStringLiteral("Издатель значений: отправлено %1, пропущено без связи %2, подключений %3.\n")
               .arg(Client.Sent)
               .arg(Client.Dropped)
               .arg(Client.Connects);
    return 0;
}
