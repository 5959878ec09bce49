#pragma once

#include "design/ModbusDesign.h"
#include "scopes/CustomScope01.h"
#include "scopes/ScopeKind.h"
#include "scopes/ScopeRange.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// A design kept as a file (".scope", UTF-8 JSON, one key a line in a fixed order): the base
// picture and the indicators placed on it, in painting order, with every value a user sets.

enum class TSourceProtocol { Mqtt, Modbus };

// Where an indicator's live values come from: a message topic and, in its payload, the field; or a
// Modbus device's registers.
struct TSourceDesign {
    QString Topic;               // MQTT: not empty, no wildcard ('+', '#')
    QString Field;               // MQTT: empty: the payload is a plain number; else a JSON Pointer ("/value")
    long double StaleAfter = 0;  // seconds without a value before it counts as stale; 0: never
    TSourceProtocol Kind = TSourceProtocol::Mqtt;
    // MQTT: a JSON Pointer to a text good, stale, bad or offline that sets the quality; empty: none.
    QString QualityField = {};
    TModbusSourceDesign Modbus = {};  // Modbus: the device and the registers

    bool operator==(const TSourceDesign&) const = default;
};

// An indicator's alarm and how it keeps from chattering. Absent from a design: these defaults.
struct TAlarmDesign {
    bool Enabled = true;
    long double DelayOn = 0;   // seconds an abnormal zone must hold before the alarm is raised
    long double DelayOff = 0;  // seconds normal must hold before the alarm counts as returned
    long double Deadband = 0;  // in the indicator's units: how far back past a bound a return must go

    bool operator==(const TAlarmDesign&) const = default;
};

// The id a version 1 design's one indicator gets, and the one a new indicator design starts with.
inline constexpr char DesignFirstId[] = "scope1";

struct TIndicatorDesign {
    QString Id = QLatin1String(DesignFirstId);  // unique in the design (IsIndicatorId)
    TScopeKind Kind = skRing;
    int Left = 0;
    int Top = 0;
    QString Name;
    QString Units;
    std::uint8_t Style = 0;
    bool Compact = false;
    bool Transparent = false;
    bool Visible = true;
    TScopeRange Range;
    TValueControl Mode = vcOff;
    int Filter = 0;                       // the low-pass filter's length
    std::optional<TSourceDesign> Source;  // none: the values come from elsewhere
    std::optional<TAlarmDesign> Alarm;    // none: the defaults, and no key in the file

    // Equal values; a bitwise comparison of the reals is the caller's (0 == -0 here).
    bool operator==(const TIndicatorDesign&) const = default;
};

struct TScopeDesign {
    // The base picture's file. In memory a path the program can open; in the file relative to the
    // design's folder (see SaveDesign and LoadDesign). Empty when the picture came from no file.
    QString Picture;
    std::vector<TIndicatorDesign> Indicators;  // in painting order, the first under the others
    std::vector<TDeviceDesign> Devices;        // the Modbus devices the sources name

    bool operator==(const TScopeDesign&) const = default;
};

// The last indicator of a design, which a program that shows one indicator takes; none when empty.
std::optional<TIndicatorDesign> LastIndicator(const TScopeDesign& Design);

// Why a design could not be read or written. Message is Russian, names the file and the key, and
// is ready to be shown; Key is the key's path ("indicators[2].source.topic"), empty when the fault is
// the file's as a whole (not readable, not JSON outside any key, too large).
struct TDesignError {
    QString Key;
    QString Message;
    QString Problem;  // the reading's reason alone, for a text that came from no file
};

inline constexpr char DesignFormat[] = "scopebench-design";
// The newest version read. A design is written as version 3 only when it uses a key version 2 has
// not (DesignWriteVersion), so that older programs keep reading every other design; version 1, with
// one optional "indicator", is still read.
inline constexpr int DesignVersion = 3;
inline constexpr int DesignBaseVersion = 2;
// The longest alarm delay a design may ask for, in seconds: a day.
inline constexpr int DesignMaxAlarmDelay = 86400;
inline constexpr char DesignExtension[] = ".scope";
// Larger files are refused before they are read: a design is a few hundred bytes.
inline constexpr std::size_t DesignMaxFileSize = std::size_t(1) << 20;
// The longest low-pass filter a design may ask for, as long as the workbench's track bar.
inline constexpr int DesignMaxFilter = 20;

// The device with that id; null when the design has none.
const TDeviceDesign* FindDevice(const TScopeDesign& Design, const QString& Id);

// An indicator's id: 1 to 64 characters of A-Z a-z 0-9 _ - . (a panel's and a design file's key).
inline constexpr int IndicatorIdMaxLength = 64;
bool IsIndicatorId(const QString& Id);

// The kind's and the mode's names in the file ("line", "threshold", ...); empty for a value that
// has none.
QString ScopeKindName(TScopeKind Kind);
QString ControlModeName(TValueControl Mode);

// The file's bytes, with Picture written as it stands. Fails on what the reader would refuse: a
// real that is not finite (JSON has no such numbers), a bad or repeated id, a bad source, an
// unknown kind or mode, a filter out of its range; FileName is for the message.
std::optional<QByteArray> DesignToBytes(const TScopeDesign& Design, const QString& FileName, TDesignError& Error);

// Whether an indicator uses a key of version 3 (its "alarm" object, a Modbus source, a quality
// field); a new version-3 key adds its test here. The version a design is written as: 3 when it has
// devices or any indicator needs version 3, else 2.
bool NeedsVersion3(const TIndicatorDesign& D);
int DesignWriteVersion(const TScopeDesign& Design);

// Reads a design file's bytes, Picture as it stands in the file. Strict: an unknown format, a
// newer version, a missing, repeated or unknown key, a value of the wrong type, an unknown kind or
// mode, an integer that is not one or out of its range, a bad or repeated id, a bad source, or
// bytes that are not JSON are refused. A version 1 file's indicator gets the id DesignFirstId.
// Reals are taken as written; what an indicator makes of them is its setters' business.
std::optional<TScopeDesign> DesignFromBytes(const QByteArray& Bytes, const QString& FileName, TDesignError& Error);

// Writes the design to FileName with Picture made relative to the file's folder. The bytes go to
// a temporary file beside it that replaces FileName only once complete, so a failed save leaves
// the old file as it was.
bool SaveDesign(const TScopeDesign& Design, const QString& FileName, TDesignError& Error);

// Reads FileName (at most DesignMaxFileSize bytes) with Picture resolved against its folder.
std::optional<TScopeDesign> LoadDesign(const QString& FileName, TDesignError& Error);

// Picture paths between memory and file: relative to the design file's folder where that can be
// written ('/' separators), absolute otherwise; resolved back to a clean absolute path. An empty
// path stays empty.
QString RelativePicturePath(const QString& DesignFile, const QString& PicturePath);
QString ResolvePicturePath(const QString& DesignFile, const QString& StoredPath);
