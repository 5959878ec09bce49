#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QRegion>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class QWebSocket;
class TFrameSource;

// The live pages: what each has yet to see, sent at most once per interval as rectangles of the
// newest frame. A page still taking its last update gets nothing more until it has; its changed
// region grows meanwhile, never a queue of frames. A page that takes nothing for the stall time
// is dropped. A page new or reconnected gets the whole panel first.
class TPageUpdates : public QObject {
public:
    TPageUpdates(const TFrameSource& Source, std::chrono::milliseconds Interval, std::chrono::milliseconds Stall);
    ~TPageUpdates() override;

    void Add(QWebSocket* Socket);  // takes it
    void Changed(const QRect& Rect);
    int Count() const;
    quint32 Generation() const { return FGeneration; }
    qint64 QueuedBytes() const;

    // A page (opened with ?probe=1) says it has painted an update: "drawn <generation>". Pages are
    // numbered from 1 in the order they came.
    std::function<void(int Page, quint32 Generation)> OnDrawn;

private:
    struct TPage;
    void Tick();
    void Drawn(int Page, const QString& Text);
    void Send(TPage& Page, const QImage& Frame);
    const QByteArray& Png(const QImage& Frame, const QRect& Rect);
    void Prune();

    const TFrameSource& FSource;
    std::chrono::milliseconds FStall;
    QTimer FTimer;
    std::vector<std::unique_ptr<TPage>> FPages;
    std::vector<std::pair<QRect, QByteArray>> FPngs;  // this tick's encodings, shared by the pages
    quint32 FGeneration = 0;
    int FPagesSeen = 0;
};
