/*
 * Runs the history tool; its return value is the process exit code.
 */
#include "historytool/HistoryTool.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication App(argc, argv);
    QTextStream Err(stderr);
    return RunHistoryTool(QCoreApplication::arguments(), stdout, Err);
}
