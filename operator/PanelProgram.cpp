#include "operator/PanelProgram.h"

#include "operator/MemoryTrim.h"
#include "operator/PanelOptions.h"
#include "operator/OperatorRun.h"
#include "operator/QuitSignals.h"

#include <QCoreApplication>
#include <QTimer>

#include <cmath>

namespace {

constexpr int Usage = 2;

}  // namespace

int RunPanelProgram(const QStringList& Arguments, QTextStream& Out, QTextStream& Err)
{
    TPanelOptions O;
    QString Error;
    if (!ParsePanelOptions(Arguments, O, Error)) {
        Err << Error << "\n" << PanelUsage();
        return Usage;
    }
    if (O.Help) {
        Out << PanelUsage();
        return 0;
    }
    TPanelRun Run(O, Out, Err);
    if (!Run.Start(Error)) {
        Err << Error << "\n";
        return Usage;
    }
    // Every way to the end leaves the loop; the run then finishes in order, outside any handler.
    const auto Quit = [] { QCoreApplication::exit(0); };
    TQuitSignals Signals;
    Signals.OnQuit = Quit;
    const TMemoryTrim Trim;
    if (O.Duration == 0 && !O.Replay.isEmpty())
        Run.OnFinished = Quit;
    QTimer Timer;
    Timer.setSingleShot(true);
    QObject::connect(&Timer, &QTimer::timeout, Quit);
    if (O.Duration > 0)
        Timer.start(int(std::min(std::llround(O.Duration * 1000), qint64(INT32_MAX))));
    // The start-up figure's end: the panel is composed once Start is over.
    if (qEnvironmentVariableIsSet("SCOPEBENCH_EXIT_AFTER_SHOW"))
        QTimer::singleShot(0, Quit);
    QCoreApplication::exec();
    return Run.Finish();
}
