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
// newest frame. Each update is followed by a ping: the page's pong, which comes only once it has
// read all before it, tells that it has taken the update. Until then it gets nothing more; its
// changed region grows meanwhile, never a queue of frames. A page that has not taken an update
// (or answered a ping sent when it was idle) within the stall time is dropped, whether or not
// the network's buffers are full. All pages together hold at most the budget of updates not yet
// taken by the network; past it, the page that has left an update unread the longest goes. A
// page new or reconnected gets the whole panel first.
class TPageUpdates : public QObject {
public:
    struct TLimits {
        std::chrono::milliseconds Interval{100};
        std::chrono::milliseconds Stall{30'000};
        std::chrono::milliseconds IdlePing{10'000};
        qint64 Budget = 64 * 1024 * 1024;
    };
    TPageUpdates(const TFrameSource& Source, TLimits Limits);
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
    void Ping(TPage& Page);
    bool MakeRoom(const TPage& For, qint64 Bytes);
    const QByteArray& Png(const QImage& Frame, const QRect& Rect);
    void Prune();

    const TFrameSource& FSource;
    TLimits FLimits;
    QTimer FTimer;
    std::vector<std::unique_ptr<TPage>> FPages;
    std::vector<std::pair<QRect, QByteArray>> FPngs;  // this tick's encodings, shared by the pages
    quint32 FGeneration = 0;
    int FPagesSeen = 0;
};
