/*
 * Polls one Modbus device over TCP or a serial line and turns its registers into indicator events.
 * Start plans the reads and connects, and OnState starts the poll timer once connected. Poll
 * begins a cycle that SendNext walks one request at a time, and each answer goes through OnReply
 * to TakeValues, Refused or Lost. Per-point state in FStates decides, through Good and SetQuality,
 * which changes are emitted. Lost drops the client and arms the retry timer, whose timeout
 * reconnects.
 */
#include "live/modbus/ModbusSource.h"

#include "live/LiveClock.h"
#include "live/modbus/ModbusDecode.h"

#include <QDateTime>
#include <QModbusDataUnit>
#include <QModbusReply>
#include <QModbusRtuSerialClient>
#include <QModbusTcpClient>
#include <QSerialPort>
#include <QVariant>

#include <cmath>

namespace {

QString TableName(TModbusTable Table)
{
    // Indexed by the table's enum value.
    return QString::fromLatin1(ModbusTableNames[int(Table)]);
}

QModbusDataUnit::RegisterType UnitType(TModbusTable Table)
{
    switch (Table) {
    case TModbusTable::Holding: return QModbusDataUnit::HoldingRegisters;
    case TModbusTable::Input: return QModbusDataUnit::InputRegisters;
    case TModbusTable::Coil: return QModbusDataUnit::Coils;
    case TModbusTable::Discrete: return QModbusDataUnit::DiscreteInputs;
    }
    // Reached only for a value outside the four tables.
    return QModbusDataUnit::Invalid;
}

QString DeviceName(const TModbusUrl& Url)
{
    return Url.Rtu ? Url.SerialPort : QStringLiteral("%1:%2").arg(Url.Host).arg(Url.Port);
}

std::unique_ptr<QModbusClient> MakeClient(const TModbusUrl& Url)
{
    if (!Url.Rtu) {
        auto Client = std::make_unique<QModbusTcpClient>();
        Client->setConnectionParameter(QModbusDevice::NetworkAddressParameter, Url.Host);
        Client->setConnectionParameter(QModbusDevice::NetworkPortParameter, Url.Port);
        return Client;
    }
    auto Client = std::make_unique<QModbusRtuSerialClient>();
    Client->setConnectionParameter(QModbusDevice::SerialPortNameParameter, Url.SerialPort);
    Client->setConnectionParameter(QModbusDevice::SerialBaudRateParameter, Url.Baud);
    Client->setConnectionParameter(QModbusDevice::SerialDataBitsParameter, Url.DataBits);
    Client->setConnectionParameter(QModbusDevice::SerialStopBitsParameter, Url.StopBits);
    // 'N' and 'O' choose no parity and odd parity; any other letter means even parity.
    const QSerialPort::Parity Parity = Url.Parity == 'N' ? QSerialPort::NoParity
                                     : Url.Parity == 'O' ? QSerialPort::OddParity
                                                         : QSerialPort::EvenParity;
    Client->setConnectionParameter(QModbusDevice::SerialParityParameter, Parity);
    return Client;
}

}  // namespace

QString ModbusExceptionName(int Code)
{
    // Unknown codes fall through to the default name, including the 0 that OnReply passes for an
    // answer with no data.
    switch (Code) {
    case 1: return QStringLiteral("недопустимая функция");
    case 2: return QStringLiteral("недопустимый адрес данных");
    case 3: return QStringLiteral("недопустимое значение данных");
    case 4: return QStringLiteral("отказ устройства");
    case 5: return QStringLiteral("запрос принят, выполняется долго");
    case 6: return QStringLiteral("устройство занято");
    case 8: return QStringLiteral("ошибка чётности памяти");
    case 10: return QStringLiteral("шлюз: путь недоступен");
    case 11: return QStringLiteral("шлюз: устройство за ним не ответило");
    default: return QStringLiteral("неизвестное исключение");
    }
}

TModbusSource::TModbusSource(const TDeviceDesign& Device, std::vector<TModbusBinding> Bindings,
                             const TRetryPolicy& Retry)
    : FDevice(Device),
      FBindings(std::move(Bindings)),
      FRetry(Retry)
{
    QString Problem;
    // A URL that does not parse leaves a default one here; Start parses it again and reports the
    // problem.
    FUrl = ParseModbusUrl(Device.Url, Problem).value_or(TModbusUrl{});
    FName = DeviceName(FUrl);
    for (const TModbusBinding& B : FBindings)
        FPoints.push_back(B.Point);
    FStates.resize(FBindings.size());
    FPollTimer.setTimerType(Qt::PreciseTimer);
    FRetryTimer.setSingleShot(true);
    FConnectTimer.setSingleShot(true);
    FReplyTimer.setSingleShot(true);
    // Ticks of the poll timer start cycles, and the retry timer reconnects after Lost. The connect
    // and reply timers turn a silent link into Lost.
    QObject::connect(&FPollTimer, &QTimer::timeout, this, [this] { Poll(); });
    QObject::connect(&FRetryTimer, &QTimer::timeout, this, [this] { Connect(); });
    QObject::connect(&FConnectTimer, &QTimer::timeout, this,
                     [this] { Lost(QStringLiteral("не подключилось за %1 мс").arg(FDevice.Timeout)); });
    QObject::connect(&FReplyTimer, &QTimer::timeout, this,
                     [this] { Lost(QStringLiteral("нет ответа за %1 мс").arg(FDevice.Timeout)); });
}

TModbusSource::~TModbusSource()
{
    Stop();
}

std::optional<TSourceState> TModbusSource::State(const QString& Id) const
{
    for (std::size_t I = 0; I < FBindings.size(); ++I)
        if (FBindings[I].Id == Id)
            return TSourceState{FStates[I].Quality, FStates[I].Last, FStates[I].Reason};
    return std::nullopt;
}

QString TModbusSource::Failure() const
{
    // Empty unless the source is running and has never once connected.
    if (!FRunning || FReached)
        return QString();
    return QStringLiteral("Устройство «%1» (%2) так и не стало доступно за время работы.").arg(FDevice.Id, FName);
}

bool TModbusSource::Start(QString& Error)
{
    QString Problem;
    if (!ParseModbusUrl(FDevice.Url, Problem)) {
        Error = QStringLiteral("Устройство «%1»: %2.").arg(FDevice.Id, Problem);
        return false;
    }
    // Stop comes first, so a second Start drops the old client and timers before the states and
    // reads are rebuilt.
    Stop();
    FStates.assign(FBindings.size(), TState{});
    // Reads are planned anew on each Start, which discards any splits Refused made in an earlier
    // run.
    FReads = PlanReads(FPoints, FDevice.Gap);
    FReached = false;
    FStartMs = LiveNowMs();
    FRetry.Connected();
    FRunning = true;
    Connect();
    return true;
}

void TModbusSource::Stop()
{
    FRunning = false;
    FPollTimer.stop();
    FRetryTimer.stop();
    FConnectTimer.stop();
    FReplyTimer.stop();
    FInFlight.clear();
    FUp = false;
    if (FClient) {
        // The client is released and detached from this source, then deleted through the event
        // loop, so its late signals reach nothing here.
        QModbusClient* Client = FClient.release();
        Client->disconnect(this);
        Client->disconnectDevice();
        Client->deleteLater();
    }
    // Cleared so that the first Status after a restart is reported, even if it repeats the last
    // one.
    FLastStatus = {};
}

void TModbusSource::Connect()
{
    if (!FRunning)
        return;
    // Each attempt starts with a fresh client; the old one is detached and deleted later, as in
    // Stop.
    if (FClient) {
        FClient->disconnect(this);
        FClient->disconnectDevice();
        FClient.release()->deleteLater();
    }
    FClient = MakeClient(FUrl);
    FClient->setTimeout(FDevice.Timeout);
    // The client itself never retries, so one unanswered request is enough to reach Lost.
    FClient->setNumberOfRetries(0);
    QObject::connect(FClient.get(), &QModbusDevice::stateChanged, this, [this](QModbusDevice::State S) { OnState(S); });
    QObject::connect(FClient.get(), &QModbusDevice::errorOccurred, this, [this](QModbusDevice::Error E) {
        // A connection error counts only before the link is up; once the link is up, its loss
        // arrives as the state change to unconnected.
        if (E == QModbusDevice::ConnectionError && !FUp)
            Lost(QStringLiteral("не подключается"));
    });
    // Once the device has been reached, a reconnect attempt leaves the lost status in place.
    if (!FReached)
        Status(TLinkState::Connecting, QStringLiteral("Подключение к устройству «%1» (%2)…").arg(FDevice.Id, FName));
    // This bounds the attempt: if no connected state arrives within Timeout ms, Lost is called.
    FConnectTimer.start(FDevice.Timeout);
    if (!FClient->connectDevice())
        Lost(QStringLiteral("не подключается"));
}

void TModbusSource::OnState(int State)
{
    if (!FRunning)
        return;
    if (State == QModbusDevice::ConnectedState) {
        FConnectTimer.stop();
        FUp = true;
        FReached = true;
        FRetry.Connected();
        Status(TLinkState::Connected, QStringLiteral("Устройство «%1» (%2) на связи.").arg(FDevice.Id, FName));
        // FNext at the end of the reads means no cycle is under way, so the Poll below starts one
        // at once.
        FNext = FReads.size();
        FPollDue = false;
        FPollTimer.start(FDevice.Period);
        Poll();
    } else if (State == QModbusDevice::UnconnectedState && FUp) {
        Lost(QStringLiteral("связь разорвана"));
    }
}

// The link is down: every indicator offline, the client dropped, the next attempt by the policy.
void TModbusSource::Lost(const QString& Why)
{
    // While the retry timer is armed the link is already down, so further calls from timers,
    // errors or replies are ignored until the next attempt.
    if (!FRunning || FRetryTimer.isActive())
        return;
    FUp = false;
    FPollTimer.stop();
    FConnectTimer.stop();
    FReplyTimer.stop();
    FInFlight.clear();
    if (FClient) {
        FClient->disconnect(this);
        FClient->disconnectDevice();
        FClient.release()->deleteLater();
    }
    const QString Reason = QStringLiteral("Нет связи с устройством «%1» (%2): %3").arg(FDevice.Id, FName, Why);
    // Each point goes offline with the same reason; SetQuality emits only for points not already
    // in that state.
    for (std::size_t I = 0; I < FStates.size(); ++I)
        SetQuality(I, TValueQuality::Offline, Reason);
    const qint64 Now = LiveNowMs();
    const qint64 NextMs = FRetry.Failed(Now, false);
    Status(TLinkState::Lost, Reason + u'.', NextMs);
    // If the policy's next attempt lies 2000 ms after Now, the timer waits 2000 ms; a time already
    // past fires at once.
    FRetryTimer.start(int(std::max<qint64>(0, NextMs - Now)));
}

void TModbusSource::Poll()
{
    SweepStale();
    if (!FUp)
        return;
    // One request in flight: a cycle still under way at its period's end is followed by the next at
    // once, which is still never sooner than a period after its own start.
    if (FNext < FReads.size()) {
        FPollDue = true;
        return;
    }
    FNext = 0;
    SendNext();
}

void TModbusSource::SendNext()
{
    if (!FUp || !FClient)
        return;
    // After the last read of a cycle, a tick that came during the cycle starts the next one at
    // once.
    if (FNext >= FReads.size() && FPollDue) {
        FPollDue = false;
        FNext = 0;
    }
    if (FNext >= FReads.size())
        return;
    const TModbusRead& Read = FReads[FNext];
    // The read's table, start and count become one request to the device's unit address.
    const QModbusDataUnit Unit(UnitType(Read.Table), Read.Start, quint16(Read.Count));
    QModbusReply* Reply = FClient->sendReadRequest(Unit, FDevice.Unit);
    ++FRequests;
    if (!Reply) {
        Lost(QStringLiteral("запрос не отправлен"));
        return;
    }
    FInFlight = Reply;
    FReplyTimer.start(FDevice.Timeout);
    // A reply that is already finished is handled here instead of through its finished signal.
    if (Reply->isFinished()) {
        OnReply(Reply);
        return;
    }
    QObject::connect(Reply, &QModbusReply::finished, this, [this, Reply] { OnReply(Reply); });
}

void TModbusSource::OnReply(QModbusReply* Reply)
{
    // Every reply is deleted later, including the stale ones ignored below.
    Reply->deleteLater();
    if (Reply != FInFlight || !FRunning)
        return;  // from a link that is gone
    FInFlight.clear();
    FReplyTimer.stop();
    const QModbusDevice::Error Error = Reply->error();
    if (Error == QModbusDevice::ProtocolError) {
        // The exception code is the answer's first data byte; Qt's own accessor reads the function
        // code back as an enum that has no exception values, which is undefined behaviour.
        const QByteArray Data = Reply->rawResult().data();
        Refused(FNext, Data.isEmpty() ? 0 : int(quint8(Data.at(0))));
        return;
    }
    if (Error == QModbusDevice::TimeoutError) {
        Lost(QStringLiteral("нет ответа за %1 мс").arg(FDevice.Timeout));
        return;
    }
    if (Error != QModbusDevice::NoError) {
        Lost(QStringLiteral("ответ не прочитан"));
        return;
    }
    // Read in place: a copy would cost an allocation per reply.
    const QList<quint16> Values = Reply->result().values();
    // An answer of the wrong size drops the link and ends the cycle; otherwise the next read
    // follows.
    if (!TakeValues(FReads[FNext], std::span<const std::uint16_t>(Values.constData(), std::size_t(Values.size()))))
        return;
    ++FNext;
    SendNext();
}

// A joined read refused: asked again point by point from this cycle on. A point's own read
// refused: that indicator is bad, with the exception's name, the device and the address.
void TModbusSource::Refused(std::size_t ReadIndex, int Code)
{
    // Copied, because the erase below would leave a reference dangling.
    const TModbusRead Read = FReads[ReadIndex];
    if (Read.Points.size() > 1) {
        // The joined read is replaced in place by one read per point. FNext then points at the
        // first of them, which SendNext sends, and the split stays in FReads for later cycles.
        std::vector<TModbusRead> Split = SplitRead(Read, FPoints);
        FReads.erase(FReads.begin() + std::ptrdiff_t(ReadIndex));
        FReads.insert(FReads.begin() + std::ptrdiff_t(ReadIndex), Split.begin(), Split.end());
        SendNext();
        return;
    }
    // A single-point read that is refused marks its point bad, and the cycle moves on to the next
    // read.
    const QString Reason = QStringLiteral("Устройство «%1» (%2) отказало: «%3» (код %4), %5, адрес %6")
                               .arg(FDevice.Id, FName, ModbusExceptionName(Code))
                               .arg(Code)
                               .arg(TableName(Read.Table))
                               .arg(Read.Start);
    for (int Index : Read.Points)
        SetQuality(std::size_t(Index), TValueQuality::Bad, Reason);
    ++FNext;
    SendNext();
}

// False (and the link dropped) for an answer of another size than asked: a device or a stream out
// of step, whose words belong to no indicator. Bits may come rounded up to whole bytes.
bool TModbusSource::TakeValues(const TModbusRead& Read, std::span<const std::uint16_t> Words)
{
    const bool Bits = Read.Table == TModbusTable::Coil || Read.Table == TModbusTable::Discrete;
    const std::size_t Asked = std::size_t(Read.Count);
    // For bits, 10 asked may come back as anywhere from 10 to (10 + 7) / 8 × 8 = 16 values;
    // registers must match exactly.
    if (Bits ? Words.size() < Asked || Words.size() > (Asked + 7) / 8 * 8 : Words.size() != Asked) {
        Lost(QStringLiteral("ответ не того размера (%1 вместо %2)").arg(Words.size()).arg(Asked));
        return false;
    }
    for (int Index : Read.Points) {
        const TModbusPoint& P = FPoints[std::size_t(Index)];
        // A point's place in the answer is its address minus the read's start. It decodes only the
        // words from there on, so a point whose words run past the end decodes to nothing and is
        // marked bad.
        const std::size_t Offset = std::size_t(P.Address - Read.Start);
        const std::optional<double> Value =
            Offset <= Words.size() ? DecodePoint(P, Words.data() + Offset, Words.size() - Offset) : std::nullopt;
        if (Value)
            Good(std::size_t(Index), *Value);
        else
            SetQuality(std::size_t(Index), TValueQuality::Bad,
                       QStringLiteral("Устройство «%1» (%2): %3, адрес %4 — значение не число (NaN или бесконечность)")
                           .arg(FDevice.Id, FName, TableName(P.Table))
                           .arg(P.Address));
    }
    return true;
}

void TModbusSource::Good(std::size_t Point, double Value)
{
    TState& S = FStates[Point];
    // The time is updated even for an unchanged value, so a device that keeps sending the same
    // value never turns stale.
    S.LastGoodMs = LiveNowMs();
    const bool QualityChanged = S.Quality != TValueQuality::Good;
    if (!QualityChanged && S.Last && *S.Last == Value)
        return;
    S.Last = Value;
    S.Quality = TValueQuality::Good;
    S.Reason.clear();
    Emit(Point, Value, TValueQuality::Good, QualityChanged);
}

void TModbusSource::SetQuality(std::size_t Point, TValueQuality Quality, const QString& Reason)
{
    TState& S = FStates[Point];
    // Only a change of quality or reason is emitted, so repeated losses or refusals do not flood
    // the panel.
    if (S.Quality == Quality && S.Reason == Reason)
        return;
    S.Quality = Quality;
    S.Reason = Reason;
    Emit(Point, std::nullopt, Quality, true);
}

void TModbusSource::Emit(std::size_t Point, std::optional<double> Value, TValueQuality Quality, bool QualityChanged)
{
    if (!OnEvent)
        return;
    TLiveEvent E;
    E.Id = FBindings[Point].Id;
    E.Value = Value;
    E.Quality = Quality;
    E.QualityChanged = QualityChanged;
    // TimeMs comes from the live clock and RunMs is that time measured from Start; WallMs is the
    // calendar time.
    E.TimeMs = LiveNowMs();
    E.Reason = FStates[Point].Reason;
    E.WallMs = QDateTime::currentMSecsSinceEpoch();
    E.RunMs = E.TimeMs - FStartMs;
    OnEvent(E);
}

void TModbusSource::SweepStale()
{
    const qint64 Now = LiveNowMs();
    for (std::size_t I = 0; I < FStates.size(); ++I) {
        const double After = FBindings[I].StaleAfter;
        // StaleAfter is in seconds: with 5, a good point with no new value for 5000 ms or more
        // turns stale. A value of 0 or less turns the check off.
        if (After > 0 && FStates[I].Quality == TValueQuality::Good
            && double(Now - FStates[I].LastGoodMs) >= After * 1000)
            SetQuality(I, TValueQuality::Stale,
                       QStringLiteral("Нет нового значения от устройства «%1» дольше %2 с").arg(FDevice.Id).arg(After));
    }
}

void TModbusSource::Status(TLinkState State, const QString& Message, qint64 NextMs)
{
    const TLinkStatus S{State, Message, NextMs};
    // Repeats of the same state and message are dropped, whatever their next attempt time.
    if (S.State == FLastStatus.State && S.Message == FLastStatus.Message)
        return;
    FLastStatus = S;
    if (OnStatus)
        OnStatus(S);
}
