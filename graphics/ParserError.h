#pragma once

#include <QCommandLineOption>
#include <QString>

class QCommandLineParser;

// Why a command line did not parse, in the user's words (the parser's own reasons are English):
// an unknown option, or an option given without its value.
QString ParserError(const QCommandLineParser& Parser);

// An option that takes a value (--Name V), and -h/--help.
QCommandLineOption ValuedOption(const char* Name);
QCommandLineOption HelpOption();
