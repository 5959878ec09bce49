/*
 * Lists the kinds of value source and builds the sources of every kind for a set of designs.
 */
#include "live/SourceKinds.h"

#include "live/modbus/ModbusSources.h"
#include "live/mqtt/MqttSource.h"

const std::vector<TSourceKind>& SourceKinds()
{
    // One row per kind: its name and the function that makes its sources.
    static const std::vector<TSourceKind> Kinds{
        {"mqtt", &MakeMqttSources},
        {"modbus", &MakeModbusSources},
    };
    return Kinds;
}

bool MakeSources(const std::vector<TIndicatorDesign>& Designs, const TFeedOptions& Options, TValueSources& Sources,
                 QString& Error)
{
    // Every kind appends to this local list first, so a failing kind leaves Sources untouched; on
    // success the new sources are moved onto its end.
    TValueSources Made;
    for (const TSourceKind& Kind : SourceKinds())
        if (!Kind.Make(Designs, Options, Made, Error))
            return false;
    for (std::unique_ptr<TValueSource>& S : Made)
        Sources.push_back(std::move(S));
    return true;
}
