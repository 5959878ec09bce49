#pragma once

#include "live/mqtt/RetryPolicy.h"
#include "live/ValueSource.h"
#include "live/modbus/ModbusPlan.h"
#include "live/modbus/ModbusPoint.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <optional>
#include <span>
#include <vector>

class QModbusClient;
class QModbusReply;

// One indicator a device feeds: its id, where its value sits, and its stale time in seconds (0:
// never stale).
struct TModbusBinding {
    QString Id;
    TModbusPoint Point;
    double StaleAfter = 0;
};

// Reads one Modbus device (TCP or RTU) on the UI thread's event loop: one connection, a poll cycle
// every period, one request in flight, the indicators' registers in as few reads as the plan
// allows. Only a changed value is handed on, except the first after a start or a fault; every
// read counts for staleness. A read the device refuses with an exception is asked again point by
// point, so only the refused indicators go bad; a timeout or a lost link puts every indicator of
// the device offline and the link is tried again by the retry policy, for as long as it runs.
class TModbusSource : public QObject, public TValueSource {
public:
    // Reconnect every second for the first 10 s of a loss, then every 5 s.
    static TRetryPolicy DefaultRetry() { return {1000, 10000, 5000, 5000}; }

    TModbusSource(const TDeviceDesign& Device, std::vector<TModbusBinding> Bindings,
                  const TRetryPolicy& Retry = DefaultRetry());
    ~TModbusSource() override;

    QString Name() const override { return FName; }
    bool Start(QString& Error) override;
    void Stop() override;
    bool Running() const override { return FRunning; }
    bool Reached() const override { return FReached; }
    std::optional<TSourceState> State(const QString& Id) const override;
    QString Failure() const override;

    const QString& DeviceId() const { return FDevice.Id; }
    // The reads of one full cycle as planned now (a refused joined read counts as its split).
    const std::vector<TModbusRead>& Reads() const { return FReads; }
    qint64 RequestsSent() const { return FRequests; }

private:
    struct TState {
        TValueQuality Quality = TValueQuality::Offline;
        std::optional<double> Last;
        qint64 LastGoodMs = 0;
        QString Reason;
    };

    void Connect();
    void OnState(int State);
    void Lost(const QString& Why);
    void Poll();
    void SendNext();
    void OnReply(QModbusReply* Reply);
    void Refused(std::size_t ReadIndex, int Code);
    bool TakeValues(const TModbusRead& Read, std::span<const std::uint16_t> Words);
    void Good(std::size_t Point, double Value);
    void SetQuality(std::size_t Point, TValueQuality Quality, const QString& Reason);
    void Emit(std::size_t Point, std::optional<double> Value, TValueQuality Quality, bool QualityChanged);
    void SweepStale();
    void Status(TLinkState State, const QString& Message, qint64 NextMs = 0);

    TDeviceDesign FDevice;
    TModbusUrl FUrl;
    QString FName;
    std::vector<TModbusBinding> FBindings;
    std::vector<TState> FStates;
    std::vector<TModbusPoint> FPoints;
    std::vector<TModbusRead> FReads;
    TRetrySchedule FRetry;
    std::unique_ptr<QModbusClient> FClient;
    QPointer<QModbusReply> FInFlight;
    // FReplyTimer: the request in flight's own bound; Qt's stops once part of an answer came.
    QTimer FPollTimer, FRetryTimer, FConnectTimer, FReplyTimer;
    std::size_t FNext = 0;  // the next read of the cycle under way; FReads.size(): none under way
    bool FPollDue = false;  // a period ended while a cycle was under way
    bool FRunning = false;
    bool FReached = false;
    bool FUp = false;
    qint64 FStartMs = 0;
    qint64 FRequests = 0;
    TLinkStatus FLastStatus;
};

// The Russian name of a Modbus exception code ("недопустимый адрес данных").
QString ModbusExceptionName(int Code);
