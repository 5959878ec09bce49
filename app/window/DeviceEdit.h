#pragma once

#include "design/DesignFile.h"
#include "prompts/Prompt.h"

#include <QHash>
#include <QString>

#include <vector>

// The device dialog's rows for the design's devices, each row's old id its own.
std::vector<TDeviceTexts> DeviceTexts(const std::vector<TDeviceDesign>& Devices);

// What the dialog's rows make of the design: the new device list and the indicators whose source
// follows a renamed device (their whole new source).
struct TDeviceEdit {
    std::vector<TDeviceDesign> Devices;
    std::vector<std::pair<QString, TSourceDesign>> Sources;  // by indicator id
};

// The rows checked as the design file checks its devices, and against the indicators: a device
// that an indicator still reads may not go. False with a Russian message naming the device and
// the field, or the indicators that read a device removed.
bool DevicesFromTexts(const std::vector<TDeviceTexts>& Rows, const std::vector<TIndicatorDesign>& Indicators,
                      TDeviceEdit& Edit, QString& Error);

// The devices' addresses for a run, typed one "id=URL" a line (blank lines skipped). False with a
// Russian message naming the line.
bool DeviceUrlsFromText(const QString& Text, QHash<QString, QString>& Urls, QString& Error);
