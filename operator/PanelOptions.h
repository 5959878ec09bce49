#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

// What scopebench-panel is asked to do.
struct TPanelOptions {
    QString Design;  // empty only for the window, which then asks for one
    QString Mqtt;    // the broker's address; empty: none
    QString Replay;  // a recording to play instead; empty: none
    double Speed = 1;
    bool Headless = false;
    bool Fullscreen = false;  // the window over the whole screen from the start
    double Duration = 0;      // seconds; 0: until SIGINT or SIGTERM
    QString Record;
    bool Append = false;  // --append: rows go after an existing --record file's
    QString Snapshot;
    QString CaFile;
    int Qos = 0;
    int KeepAlive = 30;               // --keepalive: seconds between the link's checks
    QString Http;                     // --http ADDR:PORT; empty: no browser view
    std::optional<QString> Token;     // --token
    QString AlarmLog;                 // --alarm-log: the alarms' journal; empty: none
    std::optional<QString> AckKey;    // --ack-key: the browser's acknowledge key
    bool NoSound = false;             // --no-sound
    QHash<QString, QString> Devices;  // --device id=URL: a device's address for this run
    QString Publish;                  // --publish: the broker the Modbus values go to; empty: none
    QString PublishPrefix;            // --publish-prefix; empty: scopebench/<design's name>
    bool Help = false;
    // --history: a file, a postgresql:// address or "none"; empty: the design's default file (a
    // replay then keeps nothing).
    QString History;
    int KeepDays = 30;         // --keep-days
    QString PanelName;         // --panel-name; empty: the design's file name
    bool HistoryRead = false;  // --history-mode read: trends drawn from the store, nothing written
};

// Reads the arguments (the program's name first). False with a Russian reason on a usage error.
bool ParsePanelOptions(const QStringList& Arguments, TPanelOptions& Options, QString& Error);

QString PanelUsage();

// The longest --duration, about 24 days: its milliseconds fit a timer's count. A run meant to go on
// longer is given none.
inline constexpr double PanelMaxDurationSeconds = 2147483;
