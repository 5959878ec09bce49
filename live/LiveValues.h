#pragma once

#include "live/LinkStatus.h"
#include "live/LiveBinding.h"
#include "live/LiveEvent.h"

#include <QHash>
#include <QStringList>
#include <QTimer>

#include <optional>
#include <vector>

// Why an indicator on Topic gets no values: the broker refused the subscription (Russian).
QString SubscriptionRefusedText(const QString& Topic);

// The live value and quality of every bound indicator, kept on the UI thread. Messages become
// value events (every value, in order); qualities change as the rules say: good on a number, bad
// on a payload with none, stale when no good value came for the binding's staleAfter, offline
// while the link is down and until the first message after it comes up. An indicator keeps its
// last good value whatever its quality. Several indicators may read one topic.
class TLiveValues {
public:
    struct TState {
        TValueQuality Quality = TValueQuality::Offline;
        std::optional<double> LastGood;
        qint64 LastGoodMs = 0;
        QString Reason;  // why not good, in Russian
    };

    TLiveValues();

    // Replaces the bindings; false with a Russian reason, and nothing changed. An indicator bound
    // to the same topic and field as before keeps its state; any other starts offline.
    bool SetBindings(const std::vector<TLiveBinding>& Bindings, QString& Error);
    const std::vector<TLiveBinding>& Bindings() const { return FBindings; }
    // The distinct topics, in the bindings' order.
    QStringList Topics() const;

    void Apply(const TMqttMessage& Message);
    // The broker refused the subscription to Topic: its indicators are bad with the reason.
    void Refuse(const QString& Topic);
    // A link status: every indicator goes offline when the link is not up.
    void SetLink(const TLinkStatus& Status);

    const TState* State(const QString& Id) const;

    TLiveEventHandler OnEvent;

private:
    void Good(int Index, double Value, qint64 TimeMs);
    void Change(int Index, TValueQuality Quality, const QString& Reason, qint64 TimeMs);
    void ArmSweep(qint64 DeadlineMs);
    void Sweep();
    qint64 StaleMs(int Index) const;

    std::vector<TLiveBinding> FBindings;
    std::vector<TState> FStates;
    QHash<QString, int> FById;
    QHash<QByteArray, std::vector<int>> FByTopic;
    bool FConnected = false;
    QString FOfflineReason;
    QTimer FSweep;
    qint64 FSweepAtMs = -1;  // when the armed sweep is due; -1: none armed
};
