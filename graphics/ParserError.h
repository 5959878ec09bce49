#pragma once

#include <QString>

class QCommandLineParser;

// Why a command line did not parse, in the user's words (the parser's own reasons are English):
// an unknown option, or an option given without its value.
QString ParserError(const QCommandLineParser& Parser);
