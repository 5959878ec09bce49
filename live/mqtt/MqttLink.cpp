#include "live/mqtt/MqttLink.h"

#include "live/mqtt/MqttWorker.h"
#include "live/payload/PayloadValue.h"

#include "graphics/Excerpt.h"

#include <QMetaObject>

TMqttLink::TMqttLink(QObject* Parent) : QObject(Parent) {}

TMqttLink::~TMqttLink()
{
    Stop();
}

bool TMqttLink::Start(const TMqttOptions& Options, QString& Error)
{
    if (!CheckMqttOptions(Options, Error))
        return false;
    Stop();
    FOversizeTold = false;
    FBroker = Options.Endpoint.Text();
    const quint64 Generation = FGeneration;
    // Called on the network thread: a queued call carries the drain to this object's thread.
    auto Wake = [this, Generation] {
        QMetaObject::invokeMethod(
            this, [this, Generation] { Drain(Generation); }, Qt::QueuedConnection);
    };
    FWorker = std::make_unique<TMqttWorker>(Options, FTopics, FQueue, std::move(Wake));
    return true;
}

void TMqttLink::Stop()
{
    if (!FWorker)
        return;
    FWorker.reset();
    ++FGeneration;
    FQueue.Clear();
    FStatus = TLinkStatus{};
    if (OnStatus)
        OnStatus(FStatus);
}

void TMqttLink::SetTopics(const QStringList& Topics)
{
    FTopics.clear();
    for (const QString& T : Topics)
        FTopics.push_back(T.toUtf8());
    if (FWorker)
        FWorker->SetTopics(FTopics);
}

int TMqttLink::Attempts() const
{
    return FWorker ? FWorker->Attempts() : 0;
}

qint64 TMqttLink::NextAttemptMs() const
{
    return FWorker ? FWorker->NextAttemptMs() : 0;
}

void TMqttLink::Drain(quint64 Generation)
{
    if (Generation != FGeneration)
        return;
    bool More = false;
    std::vector<TMessageQueue::TItem> Items = FQueue.Take(BatchSize, More);
    for (TMessageQueue::TItem& Item : Items) {
        // A handler may stop the link: what is left of the batch belongs to the old session.
        if (Generation != FGeneration)
            return;
        if (Item.Status) {
            FStatus = *Item.Status;
            if (OnStatus)
                OnStatus(FStatus);
        } else if (Item.Refused) {
            if (OnRefused)
                OnRefused(QString::fromUtf8(*Item.Refused));
        } else {
            CheckSize(*Item.Message);
            if (OnMessage)
                OnMessage(*Item.Message);
        }
    }
    CheckOverflow(More);
    // The rest waits for the next turn, so that painting and input are not held up by a flood.
    if (More && Generation == FGeneration)
        QMetaObject::invokeMethod(
            this, [this, Generation] { Drain(Generation); }, Qt::QueuedConnection);
}

void TMqttLink::CheckOverflow(bool More)
{
    // One notice for each flood: from the first value lost until the queue is empty again.
    const quint64 Lost = FQueue.Coalesced() + FQueue.Dropped();
    if (Lost != FLostSeen && !FFlooding && OnNotice)
        OnNotice(QStringLiteral("Значения приходят быстрее, чем программа успевает их принять: по части тем "
                                "показано только последнее значение (всего пропущено %1).")
                     .arg(Lost));
    FFlooding = More && (FFlooding || Lost != FLostSeen);
    FLostSeen = Lost;
}

// Over MQTT 5 the broker drops what is larger than the packet size we declared; over 3.1.1 it
// sends everything, and the library reads each message whole before the limit applies: only the
// broker's own limit keeps such messages off this machine, which the user is told of once.
void TMqttLink::CheckSize(const TMqttMessage& Message)
{
    if (Message.Size <= qsizetype(PayloadMaxBytes) || FOversizeTold)
        return;
    FOversizeTold = true;
    if (OnNotice)
        OnNotice(
            QStringLiteral("Брокер «%1» прислал на тему «%2» сообщение в %3 байт, больше предела в %4 байт: оно не "
                           "прочитано. Задайте у брокера message_size_limit не больше %4, чтобы такие сообщения "
                           "не доходили до панели.")
                .arg(FBroker, Excerpt(QString::fromUtf8(Message.Topic)))
                .arg(Message.Size)
                .arg(PayloadMaxBytes));
}
