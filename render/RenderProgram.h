#pragma once

#include <QStringList>
#include <QTextStream>

// scopebench-render's work: Arguments as QCoreApplication::arguments() gives them. 0 when the
// picture is written; 2 with a Russian reason on Err, and no file, otherwise.
int RunRenderProgram(const QStringList& Arguments, QTextStream& Out, QTextStream& Err);
