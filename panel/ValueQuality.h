#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// How far an indicator's value can be trusted.
enum class TValueQuality {
    Good,    // the last payload gave a number
    Stale,   // no good value for the binding's staleAfter seconds
    Bad,     // the last payload had no number at the field, or NaN or infinity
    Offline  // not connected, or nothing received since the link came up
};

// The recording's token: "good", "stale", "bad", "offline".
const char* QualityToken(TValueQuality Quality);
std::optional<TValueQuality> QualityFromToken(QStringView Token);

// The quality as the user reads it ("нет связи", ...).
QString QualityName(TValueQuality Quality);
