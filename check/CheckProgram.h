#pragma once

#include "check/CheckRun.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

// Exit statuses of the check program.
enum TCheckExit : int { ceOk = 0, ceExpectationFailed = 1, ceUsage = 2 };

// The whole program after its application object exists: Args without the program's name,
// the summary and help to Out, every fault to Err. Needs a QGuiApplication (text is drawn).
int RunCheckProgram(const QStringList& Args, QTextStream& Out, QTextStream& Err);

// The summary's lines on standard output, after the run.
QString FormatSummary(const TCheckSummary& Summary, bool StepsSignal);
