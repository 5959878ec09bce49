/*
 * Keeps a trend view supplied with data. Range buttons set the span, and each change of
 * indicators, store, size or span becomes a numbered request to the reader, whose answers come
 * back through Ready. A one-second timer moves the span to the present while following, and a 60
 * ms single-shot timer reads again once a drag or zoom pauses. FSerial counts requests, and stale
 * answers are dropped. FDrawnSerial marks the newest answer until the view's next paint reports it
 * through OnDrawn.
 */
#include "trend/TrendPane.h"

#include "trend/TrendRanges.h"
#include "trend/TrendView.h"

#include <QButtonGroup>
#include <QDateTime>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

TTrendPane::TTrendPane(QWidget* Parent)
    : QWidget(Parent),
      Now([] { return QDateTime::currentMSecsSinceEpoch(); }),
      FReader(std::make_unique<TTrendReader>())
{
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(4, 4, 4, 4);
    auto* Buttons = new QHBoxLayout;
    FRanges = new QButtonGroup(this);
    for (const TTrendRange& R : TrendRanges()) {
        auto* B = new QToolButton;
        B->setText(R.Label);
        B->setCheckable(true);
        B->setAutoRaise(true);
        FRanges->addButton(B);
        Buttons->addWidget(B);
        const qint64 Span = R.Ms;
        connect(B, &QToolButton::clicked, this, [this, Span] { SetRange(Span); });
    }
    Buttons->addStretch(1);
    Layout->addLayout(Buttons);
    FView = new TTrendView;
    Layout->addWidget(FView, 1);
    FView->OnSpanChanged = [this](qint64 From, qint64 To) { SpanChanged(From, To); };
    // A new size means a new plot width, so the data is read again at that many points.
    FView->OnResized = [this] { Request(); };
    FView->OnPainted = [this] {
        if (FDrawnSerial != 0 && FDrawnSerial == FView->Data().Serial) {
            FDrawnSerial = 0;
            if (OnDrawn)
                OnDrawn();
        }
    };
    FReader->OnReady = [this](const TTrendData& Data) { Ready(Data); };
    FFollowTimer.setInterval(1000);
    connect(&FFollowTimer, &QTimer::timeout, this, [this] { Follow(); });
    FDragRead.setSingleShot(true);
    FDragRead.setInterval(60);
    connect(&FDragRead, &QTimer::timeout, this, [this] { Request(); });
    // The second range is checked by default, matching the span set below.
    FRanges->buttons().at(1)->setChecked(true);
    const qint64 Start = Now();
    FView->SetSpan(Start - TrendRanges()[1].Ms, Start);
}

TTrendPane::~TTrendPane()
{
    // The reader's answers reach the view: it goes first.
    FReader.reset();
}

void TTrendPane::SetStore(const THistoryOpen& Store)
{
    FStore = Store;
    FView->SetNote(Store.Target.isEmpty() ? QStringLiteral("История значений не ведётся: тренд строить не из чего.")
                                          : QString());
    Request();
}

void TTrendPane::Open(const TTrendIndicator& I, bool Add)
{
    std::vector<TTrendIndicator> Shown = Add ? FView->Indicators() : std::vector<TTrendIndicator>{};
    if (std::any_of(Shown.begin(), Shown.end(), [&](const TTrendIndicator& S) { return S.Id == I.Id; }))
        return;
    // At the limit the last entry gives way: with a, b, c, d shown, adding e gives a, b, c, e.
    if (Shown.size() >= std::size_t(MaxIndicators))
        Shown.pop_back();
    Shown.push_back(I);
    FView->SetIndicators(Shown);
    Request();
}

void TTrendPane::Clear()
{
    FView->SetIndicators({});
}

QStringList TTrendPane::Ids() const
{
    QStringList Ids;
    for (const TTrendIndicator& I : FView->Indicators())
        Ids << I.Id;
    return Ids;
}

void TTrendPane::SetRange(qint64 SpanMs)
{
    // Only the button whose label belongs to this span stays checked.
    for (QAbstractButton* B : FRanges->buttons())
        B->setChecked(B->text() == std::find_if(TrendRanges().begin(), TrendRanges().end(), [&](const TTrendRange& R) {
                                       return R.Ms == SpanMs;
                                   })->Label);
    FFollowing = true;
    const qint64 T = Now();
    FView->SetSpan(T - SpanMs, T);
    Request();
}

void TTrendPane::SpanChanged(qint64 FromMs, qint64 ToMs)
{
    // Back at the present, the right edge follows again.
    const qint64 T = Now();
    // Following resumes only when the span reaches now; its length is kept and its end set to now.
    FFollowing = ToMs >= T;
    if (FFollowing)
        FView->SetSpan(T - (ToMs - FromMs), T);
    // Each change restarts the timer, so a continuous drag reads only after it rests 60 ms.
    FDragRead.start();
}

void TTrendPane::Follow()
{
    if (!FFollowing || !isVisible())
        return;
    const qint64 Span = FView->ToMs() - FView->FromMs();
    const qint64 T = Now();
    FView->SetSpan(T - Span, T);
    // A column of a long range changes only once a while: it is read again as often as it changes.
    const qint64 Every = std::clamp<qint64>(Span / FView->PlotWidth(), 1000, 60000);
    if (T - FLastReadMs >= Every)
        Request();
}

void TTrendPane::Request()
{
    // Nothing is read without indicators or a store.
    if (FView->Indicators().empty() || FStore.Target.isEmpty())
        return;
    if (FFollowing) {
        // The right edge is now, whenever the read is asked for.
        const qint64 T = Now();
        FView->SetSpan(T - (FView->ToMs() - FView->FromMs()), T);
        if (!FFollowTimer.isActive())
            FFollowTimer.start();
    }
    TTrendRequest R;
    R.Serial = ++FSerial;
    R.Store = FStore;
    R.Ids = Ids();
    R.FromMs = FView->FromMs();
    R.ToMs = FView->ToMs();
    R.Points = FView->PlotWidth();
    // Follow uses this time to space its reads.
    FLastReadMs = Now();
    FReader->Read(R);
}

void TTrendPane::Ready(const TTrendData& Data)
{
    // An older answer still shows what the user asked for, until the newest comes.
    if (Data.Serial < FView->Data().Serial || Data.Trends.size() != FView->Indicators().size()) {
        // An answer with a different number of trends than indicators shown is also dropped; only
        // its error, if any, is shown.
        if (!Data.Error.isEmpty())
            FView->SetNote(Data.Error);
        return;
    }
    FView->SetNote(Data.Error);
    FView->SetData(Data);
    // Only the answer to the latest request arms OnDrawn; an older one that passed the check is
    // shown but not reported.
    if (Data.Serial == FSerial)
        FDrawnSerial = Data.Serial;
}
