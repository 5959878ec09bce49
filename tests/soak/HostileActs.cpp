/*
 * Waits for the alarm to be raised in the journal, makes one valid acknowledgement and one valid
 * shelving, then floods the panel with a fixed list of hostile requests in turn. It then checks
 * the answers, the journal's operator rows, /state.json and resident memory. The raw HTTP requests
 * are built once; the flood keeps at most InFlight sockets open, each carrying one request and
 * judged when it closes or fails. Each broken rule becomes a line, and any such line makes the
 * result 1.
 */
#include "soak/HostileActs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpSocket>
#include <QThread>

#include <map>
#include <memory>
#include <vector>

namespace {

constexpr int InFlight = 64;        // connections open at once
constexpr double MaxGrowthMB = 32;  // the panel's resident memory, before to after
// Which acknowledge header a request gets: the real key, the key with a prefix, or none.
enum class TKey { Right, Wrong, None };

struct TCase {
    const char* Name;
    const char* Path;
    QByteArray Body;
    TKey Key = TKey::Right;
    int Want = 0;  // the status it must get; 0: any refusal (4xx); -1: any answer, the journal judges
};

std::vector<TCase> HostileCases(const QString& Id)
{
    const QByteArray I = Id.toUtf8();
    QByteArray Deep, DeepObject;
    // 1500 opening brackets and then 1500 closing ones: a well-formed array nested 1500 deep.
    for (int K = 0; K < 1500; ++K)
        Deep += '[';
    for (int K = 0; K < 1500; ++K)
        Deep += ']';
    for (int K = 0; K < 300; ++K)
        DeepObject += "{\"id\":";
    // 300 objects, each the id of the one before, closed by 300 braces around the innermost 1.
    DeepObject += '1' + QByteArray(300, '}');
    // Cases given no status want any 4xx. The oversized body wants 413, the unknown id 404, and
    // the wrong and missing keys 401.
    return {
        {"слишком большое тело", "/ack", "{\"id\":\"" + QByteArray(5000, 'x') + "\"}", TKey::Right, 413},
        {"глубокий массив", "/ack", Deep},
        {"глубокий объект", "/shelve", DeepObject},
        {"не JSON", "/ack", "{\"id\":"},
        {"id числом", "/ack", "{\"id\":5}"},
        {"all строкой", "/ack", "{\"all\":\"yes\"}"},
        {"minutes строкой", "/shelve", "{\"id\":\"" + I + "\",\"minutes\":\"15\",\"reason\":\"x\"}"},
        {"minutes не из списка", "/shelve", "{\"id\":\"" + I + "\",\"minutes\":16,\"reason\":\"x\"}"},
        {"нет причины", "/shelve", "{\"id\":\"" + I + "\",\"minutes\":15}"},
        {"неизвестный id", "/ack", "{\"id\":\"no-such-alarm\"}", TKey::Right, 404},
        {"пустой объект", "/ack", "{}"},
        {"чужой ключ", "/ack", "{\"idd\":\"" + I + "\"}"},
        {"пустой user", "/ack", "{\"id\":\"" + I + "\",\"user\":\"\"}"},
        {"неверный ключ", "/ack", "{\"id\":\"" + I + "\"}", TKey::Wrong, 401},
        {"нет ключа", "/shelve", "{\"id\":\"" + I + "\",\"minutes\":15,\"reason\":\"x\"}", TKey::None, 401},
        // Acknowledged already: answered as done or refused, so long as no row is written.
        {"повторное квитирование", "/ack", "{\"id\":\"" + I + "\"}", TKey::Right, -1},
    };
}

QByteArray Request(const char* Path, const QByteArray& Body, TKey Key, const QString& AckKey)
{
    QByteArray R = QByteArray("POST ") + Path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n";
    if (Key != TKey::None)
        R += "X-Ack-Key: " + (Key == TKey::Right ? AckKey.toUtf8() : QByteArray("wrong-") + AckKey.toUtf8()) + "\r\n";
    return R + "Content-Length: " + QByteArray::number(Body.size()) + "\r\n\r\n" + Body;
}

int StatusOf(const QByteArray& Reply)
{
    // A reply that is not HTTP/1.1 or is shorter than 12 bytes counts as no answer (0). Otherwise
    // the three digits after "HTTP/1.1 " are the status, so "HTTP/1.1 413 ..." gives 413.
    if (!Reply.startsWith("HTTP/1.1 ") || Reply.size() < 12)
        return 0;
    return Reply.mid(9, 3).toInt();
}

// One request on a connection of its own, waited for (5 s at most): the whole reply.
QByteArray Ask(int Port, const QByteArray& Bytes)
{
    QTcpSocket S;
    S.connectToHost(QStringLiteral("127.0.0.1"), quint16(Port));
    if (!S.waitForConnected(5000))
        return {};
    S.write(Bytes);
    QByteArray Reply;
    QElapsedTimer T;
    T.start();
    // Reads until the server closes the connection or five seconds pass. The final readAll picks
    // up bytes that came with the close.
    while (S.state() == QAbstractSocket::ConnectedState && T.elapsed() < 5000)
        if (S.waitForReadyRead(100))
            Reply += S.readAll();
    return Reply + S.readAll();
}

// The journal's rows an operator made.
int OperatorRows(const QString& Journal)
{
    QFile F(Journal);
    if (!F.open(QIODevice::ReadOnly))
        return -1;
    int N = 0;
    for (const QByteArray& Line : F.readAll().split('\n')) {
        const QList<QByteArray> Cells = Line.split(',');
        // A row counts when its third comma-separated cell is ack, shelve or unshelve; the cells
        // before it are not looked at. An unreadable journal gives -1.
        N += Cells.size() > 2 && (Cells[2] == "ack" || Cells[2] == "shelve" || Cells[2] == "unshelve");
    }
    return N;
}

bool Raised(const QString& Journal, const QString& Id)
{
    QFile F(Journal);
    // The id must sit between commas and be followed by raise, so an id that is only part of
    // another does not match.
    return F.open(QIODevice::ReadOnly) && F.readAll().contains(("," + Id + ",raise,").toUtf8());
}

double ResidentMB(qint64 Pid)
{
    QFile F(QStringLiteral("/proc/%1/status").arg(Pid));
    if (!F.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& Line : F.readAll().split('\n'))
        if (Line.startsWith("VmRSS:"))
            return Line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return -1;
}

// The flood's tally: statuses by case, and what never got an answer.
struct TTally {
    long long Sent = 0;
    long long Answered = 0;
    long long Unanswered = 0;
    std::map<int, long long> Statuses;  // over every case
    std::vector<long long> Wrong;       // per case: answers it must not have had
};

class TFlood {
public:
    TFlood(int Port, std::vector<QByteArray> Requests, std::vector<int> Wants)
        : FPort(Port),
          FRequests(std::move(Requests)),
          FWants(std::move(Wants))
    {
        // One counter per request, in the same order as FRequests and FWants.
        FTally.Wrong.assign(FRequests.size(), 0);
    }

    // Up to Rate requests a second for Seconds, then every open one answered or given up (5 s).
    const TTally& Run(double Seconds, int Rate)
    {
        QElapsedTimer Clock;
        Clock.start();
        const qint64 End = qint64(Seconds * 1e9);
        while (Clock.nsecsElapsed() < End) {
            // Requests owed by now, plus one so the first goes out at once. At Rate 200 and 1.5 s
            // elapsed, Due is 301.
            const long long Due = Clock.nsecsElapsed() * Rate / 1000000000LL + 1;
            // Sending stops at InFlight open sockets, so the rate reached can fall below Rate when
            // the panel answers slowly.
            while (FTally.Sent < Due && FOpen < InFlight)
                Start();
            // Lets the sockets connect, write and close. Each pass is capped at 5 ms so Due is
            // recomputed often.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        QElapsedTimer Drain;
        Drain.start();
        while (FOpen > 0 && Drain.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        // Sockets still open after the five-second drain count as unanswered; Done is never called
        // for them.
        FTally.Unanswered += FOpen;
        return FTally;
    }

private:
    void Start()
    {
        // Cases are taken round-robin: with 16 cases, the 17th request is case 0 again.
        const std::size_t Case = std::size_t(FTally.Sent++) % FRequests.size();
        auto* S = new QTcpSocket;
        // Shared between the handlers, so each one sees the bytes gathered so far.
        auto Reply = std::make_shared<QByteArray>();
        ++FOpen;
        QObject::connect(S, &QTcpSocket::connected, S, [S, this, Case] { S->write(FRequests[Case]); });
        QObject::connect(S, &QTcpSocket::readyRead, S, [S, Reply] { *Reply += S->readAll(); });
        QObject::connect(S, &QTcpSocket::disconnected, S, [S, Reply, this, Case] {
            // The done property settles each socket once, whichever of the disconnected and error
            // handlers fires first.
            if (S->property("done").toBool())
                return;
            S->setProperty("done", true);
            *Reply += S->readAll();
            Done(Case, StatusOf(*Reply));
            S->deleteLater();
        });
        QObject::connect(S, &QTcpSocket::errorOccurred, S, [S, Reply, this, Case](QAbstractSocket::SocketError E) {
            // A refused or reset connection never reaches "disconnected".
            if (E == QAbstractSocket::RemoteHostClosedError || S->property("done").toBool())
                return;
            S->setProperty("done", true);
            Done(Case, StatusOf(*Reply + S->readAll()));
            S->deleteLater();
        });
        S->connectToHost(QStringLiteral("127.0.0.1"), quint16(FPort));
    }

    void Done(std::size_t Case, int Status)
    {
        --FOpen;
        // Status 0 means nothing parseable arrived.
        if (Status == 0) {
            ++FTally.Unanswered;
            return;
        }
        ++FTally.Answered;
        ++FTally.Statuses[Status];
        const bool Refused = Status >= 400 && Status < 500;
        // A Want below zero accepts any answer, and 0 accepts any 4xx. A positive Want needs
        // exactly that status, so a 400 for the oversized body counts as wrong.
        if (FWants[Case] < 0)
            return;
        if (!Refused || (FWants[Case] != 0 && Status != FWants[Case]))
            ++FTally.Wrong[Case];
    }

    int FPort;
    std::vector<QByteArray> FRequests;
    std::vector<int> FWants;
    int FOpen = 0;
    TTally FTally;
};

// The valid requests, once the alarm is up: how many were done (200).
int ValidActs(int Port, const QString& Key, const QString& Id)
{
    const QByteArray I = Id.toUtf8();
    int Done = 0;
    // Each valid request counts only on a 200. The acknowledgement is sent before the shelving.
    Done += StatusOf(Ask(Port, Request("/ack", "{\"id\":\"" + I + "\",\"user\":\"soak\"}", TKey::Right, Key))) == 200;
    Done +=
        StatusOf(Ask(Port, Request("/shelve", "{\"id\":\"" + I + "\",\"minutes\":15,\"reason\":\"проверка стойкости\"}",
                                   TKey::Right, Key)))
        == 200;
    return Done;
}

}  // namespace

int RunHostileActs(int Port, const QString& Key, const QString& Id, const QString& Journal, double Seconds, int Rate,
                   qint64 Pid, QTextStream& Out)
{
    QStringList Broken;
    QElapsedTimer Wait;
    Wait.start();
    // Polls the journal every 100 ms for up to 20 s, because the valid acts need the alarm raised
    // first.
    while (!Raised(Journal, Id) && Wait.elapsed() < 20000)
        QThread::msleep(100);
    if (!Raised(Journal, Id)) {
        Out << QStringLiteral("квитирование: авария «%1» не поднялась за 20 с\n").arg(Id);
        return 1;
    }
    // The valid acts go first, so the last hostile case, a second acknowledgement, meets an alarm
    // that is already acknowledged.
    const int Valid = ValidActs(Port, Key, Id);
    if (Valid != 2)
        Broken << QStringLiteral("верные запросы выполнены %1 из 2").arg(Valid);
    const std::vector<TCase> Cases = HostileCases(Id);
    std::vector<QByteArray> Requests;
    std::vector<int> Wants;
    for (const TCase& C : Cases) {
        Requests.push_back(Request(C.Path, C.Body, C.Key, Key));
        Wants.push_back(C.Want);
    }
    // Memory is read before the flood and again a second after it. A failed read gives -1, which
    // breaks the memory rule.
    const double Before = ResidentMB(Pid);
    TFlood Flood(Port, Requests, Wants);
    QElapsedTimer Clock;
    Clock.start();
    const TTally& T = Flood.Run(Seconds, Rate);
    // The time includes the drain, so the reported rate is answers over the whole run, not over
    // Seconds.
    const double Took = double(Clock.elapsed()) / 1000;
    QThread::msleep(1000);  // the journal is written through within a second
    const double After = ResidentMB(Pid);
    Out << QStringLiteral("квитирование: %1 враждебных запросов за %2 с (%3 в секунду из %4 заданных), ответов %5, "
                          "без ответа %6\n")
               .arg(T.Sent)
               .arg(Took, 0, 'f', 1)
               .arg(double(T.Answered) / Took, 0, 'f', 0)
               .arg(Rate)
               .arg(T.Answered)
               .arg(T.Unanswered);
    QStringList Statuses;
    for (const auto& [Status, Count] : T.Statuses)
        Statuses << QStringLiteral("%1: %2").arg(Status).arg(Count);
    Out << QStringLiteral("квитирование: коды ответов %1; память панели %2 → %3 МБ\n")
               .arg(Statuses.join(QStringLiteral(", ")))
               .arg(Before, 0, 'f', 1)
               .arg(After, 0, 'f', 1);
    for (std::size_t C = 0; C < Cases.size(); ++C)
        if (T.Wrong[C] > 0)
            Broken << QStringLiteral("«%1»: %2 неверных ответов").arg(QString::fromUtf8(Cases[C].Name)).arg(T.Wrong[C]);
    if (T.Answered == 0)
        Broken << QStringLiteral("ни один враждебный запрос не получил ответа");
    const int Rows = OperatorRows(Journal);
    // The hostile requests must add no rows: with both valid acts done, exactly 2 operator rows
    // are allowed.
    if (Rows != Valid)
        Broken << QStringLiteral("в журнале %1 строк оператора, верных запросов %2").arg(Rows).arg(Valid);
    // Asked afterwards on a fresh connection. The reply must be a 200 that contains an alarms key.
    const QByteArray State = Ask(Port, "GET /state.json HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    if (StatusOf(State) != 200 || !State.contains("\"alarms\""))
        Broken << QStringLiteral("после атаки /state.json не ответил");
    if (Before < 0 || After < 0 || After - Before > MaxGrowthMB)
        Broken << QStringLiteral("память панели выросла больше чем на %1 МБ").arg(MaxGrowthMB);
    for (const QString& B : Broken)
        Out << QStringLiteral("НАРУШЕНО: квитирование: ") << B << "\n";
    return Broken.isEmpty() ? 0 : 1;
}
