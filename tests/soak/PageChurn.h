#pragma once

#include <QObject>
#include <QString>
#include <QTextStream>
#include <QUrl>

#include <memory>
#include <random>
#include <vector>

class QWebSocket;

// Browser pages as the panel's server sees them, all on 127.0.0.1: Count pages that connect and
// drop (closing or just vanishing) at random, and one steady page that stays and notes when the
// marker indicator's rectangles arrive.
class TPageChurn : public QObject {
public:
    TPageChurn(const QUrl& Url, int Count);
    ~TPageChurn() override;

    void Start();
    // When the steady page got the marker's rectangles, on the panel's clock (ms).
    const std::vector<qint64>& Updates() const { return FUpdates; }
    qint64 Connects() const { return FConnects; }

private:
    void Cycle(QWebSocket* Socket);
    int Random(int From, int To);

    QUrl FUrl;
    std::vector<std::unique_ptr<QWebSocket>> FChurning;
    std::unique_ptr<QWebSocket> FSteady;
    std::vector<qint64> FUpdates;
    qint64 FConnects = 0;
    std::mt19937 FRandom;
};

// Runs the pages and a page that never reads for Seconds, writes when the steady page got the
// marker to UpdatesFile (one a line) and prints a summary. 0 on success.
int RunPageChurn(int Port, int Count, double Seconds, const QString& UpdatesFile, QTextStream& Out);
