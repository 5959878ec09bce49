#pragma once

#include <QString>
#include <QStringList>

#include <limits>
#include <optional>

// What scopebench-history is asked to do.
struct THistoryToolOptions {
    enum class TCommand { Export, Alarms, Check };
    TCommand Command = TCommand::Export;
    QString History;
    std::optional<qint64> FromMs;
    std::optional<qint64> ToMs;
    QStringList Ids;
    QString PanelName;
    bool Help = false;
};

// Reads the arguments (the program's name first). False with a Russian reason on a usage error.
bool ParseHistoryToolOptions(const QStringList& Arguments, THistoryToolOptions& Options, QString& Error);

QString HistoryToolUsage();
