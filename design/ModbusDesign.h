#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// The Modbus side of a design: the devices a design reads and where an indicator's value sits on
// one of them.

enum class TModbusTable { Holding, Input, Coil, Discrete };
enum class TModbusType { Int16, Uint16, Int32, Uint32, Float32, Float64, Bool };
// The words' and bytes' order of a 32- or 64-bit value: ABCD most significant word first, bytes as
// sent; CDAB words reversed; BADC bytes swapped in each word; DCBA both.
enum class TModbusOrder { ABCD, CDAB, BADC, DCBA };

// The names in the file, by the enums' values.
inline constexpr const char* ModbusTableNames[] = {"holding", "input", "coil", "discrete"};
inline constexpr const char* ModbusTypeNames[] = {"int16", "uint16", "int32", "uint32", "float32", "float64", "bool"};
inline constexpr const char* ModbusOrderNames[] = {"ABCD", "CDAB", "BADC", "DCBA"};

// One device and how it is polled. Times in milliseconds.
struct TDeviceDesign {
    QString Id;   // the id rules of an indicator's (IsIndicatorId), unique among devices
    QString Url;  // modbus+tcp://host[:port] or modbus+rtu:///dev/tty...?baud=...&parity=...&data=...&stop=...
    int Unit = 1;
    int Period = 1000;
    int Timeout = 1000;
    int Gap = 0;  // the most unused registers one read may span to join two indicators' registers

    bool operator==(const TDeviceDesign&) const = default;
};

inline constexpr int DeviceMinPeriod = 50, DeviceMaxPeriod = 3600000;
inline constexpr int DeviceMinTimeout = 100, DeviceMaxTimeout = 60000;
inline constexpr int DeviceMaxUnit = 255, DeviceMaxGap = 16;

// Where an indicator's value sits on a device.
struct TModbusSourceDesign {
    QString Device;
    TModbusTable Table = TModbusTable::Holding;
    int Address = 0;  // 0-65535
    TModbusType Type = TModbusType::Uint16;
    TModbusOrder Order = TModbusOrder::ABCD;
    int Bit = -1;  // 0-15: one bit of a holding or input register, as a bool; -1: none
    long double Scale = 1;
    long double Offset = 0;

    bool operator==(const TModbusSourceDesign&) const = default;
};

// A device's address, parsed. Tcp: Host and Port; Rtu: the serial line's settings.
struct TModbusUrl {
    bool Rtu = false;
    QString Host;
    int Port = 502;
    QString SerialPort;  // "/dev/ttyUSB0"
    int Baud = 19200;
    char Parity = 'E';  // 'N', 'E' or 'O'
    int DataBits = 8;
    int StopBits = 1;

    bool operator==(const TModbusUrl&) const = default;
};

// The address parsed; none with a Russian reason naming the part that is wrong.
std::optional<TModbusUrl> ParseModbusUrl(const QString& Url, QString& Problem);

// What a design file refuses in a device or a Modbus source, as the key (relative to the object)
// and the Russian reason; empty Key when the values are good. The reader and writer share it.
struct TModbusProblem {
    QString Key;
    QString Problem;
};
TModbusProblem DeviceProblem(const TDeviceDesign& Device);
TModbusProblem ModbusSourceProblem(const TModbusSourceDesign& Source);
