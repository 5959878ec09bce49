#pragma once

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
    QString Snapshot;
    QString CaFile;
    int Qos = 0;
    int KeepAlive = 30;             // --keepalive: seconds between the link's checks
    QString Http;                   // --http ADDR:PORT; empty: no browser view
    std::optional<QString> Token;   // --token
    QString AlarmLog;               // --alarm-log: the alarms' journal; empty: none
    std::optional<QString> AckKey;  // --ack-key: the browser's acknowledge key
    bool NoSound = false;           // --no-sound
    bool Help = false;
};

// Reads the arguments (the program's name first). False with a Russian reason on a usage error.
bool ParsePanelOptions(const QStringList& Arguments, TPanelOptions& Options, QString& Error);

QString PanelUsage();
