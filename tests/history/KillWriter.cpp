// Writes values into a history store until it is killed: 20 indicators, 20 values a millisecond,
// each value the indicator's running count, at the wall clock's time. Prints "writing" once the
// store is open. Usage: history_kill_writer FILE PANEL
#include "history/HistoryOpen.h"
#include "history/HistoryWriter.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QThread>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication App(argc, argv);
    if (argc != 3)
        return 2;
    QString Error;
    auto Store = OpenHistoryStore({QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]), false}, Error);
    if (!Store) {
        std::fprintf(stderr, "%s\n", qPrintable(Error));
        return 2;
    }
    THistoryWriter Writer(std::move(Store), {});
    std::printf("writing\n");
    std::fflush(stdout);
    for (qint64 Count = 0;; ++Count) {
        for (int I = 0; I < 20; ++I) {
            TLiveEvent E;
            E.Id = QStringLiteral("i%1").arg(I);
            E.Value = double(Count);
            E.Quality = TValueQuality::Good;
            E.WallMs = QDateTime::currentMSecsSinceEpoch();
            Writer.Taken(TFedEvent{E, std::nullopt, TFedZone::None});
        }
        QThread::usleep(1000);
    }
}
