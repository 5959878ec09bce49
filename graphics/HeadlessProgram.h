#pragma once

#include <QStringList>
#include <QTextStream>

#include <functional>

// What a command-line program of ours runs: its arguments (the program's name first), its
// output and error streams; it answers the exit status.
using THeadlessBody = std::function<int(const QStringList& Arguments, QTextStream& Out, QTextStream& Err)>;

// Runs Body in a QGuiApplication on the offscreen platform (unless QT_QPA_PLATFORM says
// otherwise), with the application's fonts and Qt's own session notes kept off the error stream.
int RunHeadlessProgram(int argc, char** argv, const THeadlessBody& Body);
