#pragma once

#include "trend/TrendBands.h"
#include "trend/TrendReader.h"

#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

class QButtonGroup;
class QLabel;
class TTrendView;

// The trend beside the panel: up to four indicators, the ranges «10 мин» to «30 сут», the view
// that drags and zooms, and the right edge that follows live values while it shows the present.
// Every read runs on the reader's thread; the answer to the newest request is the one drawn.
class TTrendPane : public QWidget {
public:
    static constexpr int MaxIndicators = 4;

    explicit TTrendPane(QWidget* Parent = nullptr);
    ~TTrendPane() override;

    // Where the values are read (Target empty: no history is kept, and the trend says so).
    void SetStore(const THistoryOpen& Store);
    // Shows I's trend alone, or with Add beside those shown (one already shown stays as it is; past
    // four the last one gives way).
    void Open(const TTrendIndicator& I, bool Add);
    // No indicator any more (another design).
    void Clear();
    QStringList Ids() const;
    // One of the ranges: the span ending now, following live values.
    void SetRange(qint64 SpanMs);
    bool Following() const { return FFollowing; }
    TTrendView& View() const { return *FView; }
    // The clock, replaceable in tests: epoch milliseconds.
    std::function<qint64()> Now;
    // The answer to the newest request has been drawn.
    std::function<void()> OnDrawn;

private:
    void Request();
    void Follow();
    void SpanChanged(qint64 FromMs, qint64 ToMs);
    void Ready(const TTrendData& Data);

    TTrendView* FView = nullptr;
    QButtonGroup* FRanges = nullptr;
    THistoryOpen FStore;
    std::unique_ptr<TTrendReader> FReader;
    QTimer FFollowTimer;
    QTimer FDragRead;  // a drag asks again once it rests a moment
    bool FFollowing = true;
    qint64 FLastReadMs = 0;
    quint64 FSerial = 0;
    quint64 FDrawnSerial = 0;  // the answer waiting to be painted, told once
};
