#pragma once

#include "history/HistoryStore.h"

#include <memory>

// Opens the store a target names: a postgresql:// address or a SQLite file. Null with a Russian
// reason naming the store; the store is then left as it was.
std::unique_ptr<THistoryStore> OpenHistoryStore(const THistoryOpen& Options, QString& Error);

bool IsPostgresTarget(const QString& Target);

// Where a design's history is kept unless told otherwise:
// $XDG_DATA_HOME/scopebench/history/<design's name>-<8 hex digits of its absolute path's hash>.sqlite,
// so that two designs of one name never share a file.
QString DefaultHistoryFile(const QString& DesignFile);

// The name a design's panel writes its rows under: the design's file name.
QString DefaultPanelName(const QString& DesignFile);
