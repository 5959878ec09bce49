#pragma once

#include <QStringList>
#include <QTextStream>

// scopebench-panel's work with no window: Arguments as QCoreApplication::arguments() gives them, run on the
// application's event loop until the duration ends, a signal asks to quit or a replay ends.
// 0 on success; 2 for a usage error or a design or picture that cannot be read; 3 when the
// broker was never reached or refused the login. Reasons go to Err in Russian.
int RunPanelProgram(const QStringList& Arguments, QTextStream& Out, QTextStream& Err);
