#pragma once

#include <QString>

#include <vector>

// Where an indicator's live value comes from.
struct TLiveBinding {
    QString Id;         // the indicator's id
    QString Topic;      // an MQTT topic name, no wildcards
    QString Field;      // "" for a plain number, else a JSON Pointer into a JSON payload
    double StaleAfter;  // seconds without a good value before it is stale; 0: never
    // A JSON Pointer to the quality the publisher states (good, stale, bad, offline); "": none.
    QString QualityField = {};
};

// Checks every binding: a unique, non-empty id, a topic one can publish to, a valid field and a
// finite, non-negative staleAfter. False with a Russian message naming the indicator and the field.
bool CheckBindings(const std::vector<TLiveBinding>& Bindings, QString& Error);
