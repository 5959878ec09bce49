#pragma once

#include "live/LinkStatus.h"
#include "live/mqtt/MqttUrl.h"

#include <QString>

// What drives the window's indicators, as the status bar tells it.
struct TDataStatus {
    enum class TMode { None, Live, Replay };
    TMode Mode = TMode::None;
    TMqttEndpoint Endpoint;  // Live
    TLinkStatus Link;        // Live
    bool Broker = true;      // Live: through a broker; false: Modbus devices alone
    int Devices = 0;         // Live: the Modbus devices polled, and those on line
    int DevicesOnLine = 0;
    QString ReplayFile;  // Replay
    bool ReplayDone = false;
    QString RecordFile;  // empty: not recording
    quint64 Received = 0;
};

// «Подключено: host:port», «Нет связи, повтор через N с», «Воспроизведение: file», each with the
// count of values received, and the recording's file; empty when nothing drives the indicators.
// NowMs is a LiveNowMs() time, for the seconds until the next attempt.
QString DataStatusText(const TDataStatus& Status, qint64 NowMs);
