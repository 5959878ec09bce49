#pragma once

#include <QStringList>

// Whether scopebench-panel's arguments (the program's name first) ask for the window: they read
// without a usage error and ask neither for --headless nor for the help. Everything else runs
// with no window and no display, as the headless mode always has.
bool PanelWantsWindow(const QStringList& Arguments);

// The window mode: the operator's window until it is closed, the duration ends or SIGINT or
// SIGTERM arrives. The exit statuses of the headless mode; 2 also when there is no screen.
int RunPanelWindow(int argc, char** argv);
