#pragma once

#include <QStringList>
#include <QTextStream>

#include <cstdio>

// scopebench-history's work: Arguments as QCoreApplication::arguments() gives them; rows to Out,
// reasons to Err in Russian. 0 on success, 2 on any error.
int RunHistoryTool(const QStringList& Arguments, std::FILE* Out, QTextStream& Err);
