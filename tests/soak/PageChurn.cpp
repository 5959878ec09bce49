/*
 * Simulates browser load for a soak run: churning WebSocket clients open, linger, then close or
 * abort and reopen on random timers, while one steady client stamps each arriving rectangle that
 * reaches the marker's column. RunPageChurn adds a raw client that never reads, runs the Qt event
 * loop for the given seconds, then writes the stamps and prints a summary.
 */
#include "soak/PageChurn.h"

#include "soak/SilentPage.h"
#include "soak/SoakTopics.h"
#include "operator/web/RectMessage.h"

#include "live/LiveClock.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>
#include <QWebSocket>

// Seeding from the clock gives each run different timings.
TPageChurn::TPageChurn(const QUrl& Url, int Count) : FUrl(Url), FRandom(unsigned(LiveNowMs()))
{
    for (int I = 0; I < Count; ++I)
        FChurning.push_back(std::make_unique<QWebSocket>());
    FSteady = std::make_unique<QWebSocket>();
    connect(FSteady.get(), &QWebSocket::binaryMessageReceived, this, [this](const QByteArray& Bytes) {
        const std::optional<TRectMessage> M = ReadRectMessage(Bytes);
        // Only rectangles reaching MarkerColumn count, so other indicators' updates are ignored; a
        // message ReadRectMessage cannot parse is dropped.
        if (M && M->Rect.right() >= MarkerColumn)
            FUpdates.push_back(LiveNowMs());
    });
    // The steady page comes back at once if the server ever drops it.
    connect(FSteady.get(), &QWebSocket::disconnected, this,
            [this] { QTimer::singleShot(100, this, [this] { FSteady->open(FUrl); }); });
}

TPageChurn::~TPageChurn() = default;

int TPageChurn::Random(int From, int To)
{
    return std::uniform_int_distribution<int>(From, To)(FRandom);
}

void TPageChurn::Start()
{
    FSteady->open(FUrl);
    for (const auto& Socket : FChurning) {
        QWebSocket* S = Socket.get();
        // Counted on every successful open, so each reconnection in a cycle adds one.
        connect(S, &QWebSocket::connected, this, [this] { ++FConnects; });
        // Start offsets spread over the first second keep the pages from all connecting at once.
        QTimer::singleShot(Random(0, 1000), this, [this, S] { Cycle(S); });
    }
}

// One page's life: open, stay a while, then leave politely or vanish, and come back.
void TPageChurn::Cycle(QWebSocket* Socket)
{
    Socket->open(FUrl);
    QTimer::singleShot(Random(50, 3000), this, [this, Socket] {
        if (Random(0, 1) == 0)
            Socket->close();
        else
            Socket->abort();
        // The socket reopens 0–300 ms after leaving, so each page keeps cycling while the loop
        // runs.
        QTimer::singleShot(Random(0, 300), this, [this, Socket] { Cycle(Socket); });
    });
}

int RunPageChurn(int Port, int Count, double Seconds, const QString& UpdatesFile, QTextStream& Out)
{
    const QUrl Url(QStringLiteral("ws://127.0.0.1:%1/").arg(Port));
    TPageChurn Churn(Url, Count);
    TSilentPage Silent;
    QString Error;
    if (!Silent.Open(Port, Error)) {
        Out << Error << "\n";
        return 1;
    }
    Churn.Start();
    // The timer quits the loop after Seconds; the churn itself has no end of its own.
    QTimer::singleShot(int(Seconds * 1000), qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
    QFile File(UpdatesFile);
    if (!File.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        Out << QStringLiteral("Файл «%1» не записан: %2.\n").arg(UpdatesFile, File.errorString());
        return 1;
    }
    for (const qint64 T : Churn.Updates())
        File.write(QByteArray::number(T) + '\n');
    Out << QStringLiteral("Страницы: %1 подключений, постоянная страница получила %2 обновлений метки; "
                          "нечитающая страница %3.\n")
               .arg(Churn.Connects())
               .arg(Churn.Updates().size())
               .arg(Silent.DroppedByServer() ? QStringLiteral("отключена сервером")
                                             : QStringLiteral("всё ещё подключена"));
    return 0;
}
