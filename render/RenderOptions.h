#pragma once

#include "panel/ValueQuality.h"

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

// What scopebench-render is asked to do.
struct TRenderOptions {
    QString Design;
    QString Output;
    std::vector<std::pair<QString, long double>> Values;       // --value ID=V, in the order given
    std::vector<std::pair<QString, TValueQuality>> Qualities;  // --quality ID=stale|bad|offline
    bool Crop = false;
    bool Help = false;
};

// The output's kind, by its name's extension.
enum class TRenderFormat { Png, Jpeg, Bmp };

// Reads the arguments (the program's name first, as QCoreApplication::arguments() gives them).
// False with a Russian reason on a usage error.
bool ParseRenderOptions(const QStringList& Arguments, TRenderOptions& Options, QString& Error);

// The format an output name asks for; false for an extension none of them has.
bool RenderFormatOf(const QString& Output, TRenderFormat& Format);

QString RenderUsage();
