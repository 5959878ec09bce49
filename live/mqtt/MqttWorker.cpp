#include "live/mqtt/MqttWorker.h"

#include "live/LiveClock.h"
#include "live/mqtt/MqttReasons.h"
#include "live/payload/PayloadValue.h"

#include <mosquitto.h>
#include <mqtt_protocol.h>

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <chrono>
#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace {

// How long the network loop waits for traffic before it looks at the stop flag and the topics.
constexpr int LoopTimeoutMs = 100;
// How long the loop waits for the reader at a time while holding back: the longest a stop waits.
constexpr int HoldBackSliceMs = 20;
// The largest packet an MQTT 5 broker may send us: the largest payload read, its topic and headers.
// The broker drops a larger message for this client rather than sending it.
constexpr int MaxPacketBytes = int(PayloadMaxBytes) + 65536 + 64;
// Where TLS finds the system's certificates when no CA file is given.
constexpr const char* SystemCaPath = "/etc/ssl/certs";

void InitLibraryOnce()
{
    static std::once_flag Once;
    std::call_once(Once, [] {
        mosquitto_lib_init();
        std::atexit([] { mosquitto_lib_cleanup(); });
    });
}

std::vector<const char*> Pointers(const QByteArrayList& List)
{
    std::vector<const char*> Out;
    for (const QByteArray& Item : List)
        Out.push_back(Item.constData());
    return Out;
}

}  // namespace

TMqttWorker::TMqttWorker(const TMqttOptions& Options, const QByteArrayList& Topics, TMessageQueue& Queue,
                         std::function<void()> Wake)
    : FOptions(Options),
      FQueue(Queue),
      FWake(std::move(Wake)),
      FTopics(Topics)
{
    InitLibraryOnce();
    FThread = std::thread([this] { Run(); });
}

TMqttWorker::~TMqttWorker()
{
    {
        const std::lock_guard Lock(FMutex);
        FStop = true;
    }
    FWakeUp.notify_all();
    FThread.join();
}

void TMqttWorker::SetTopics(const QByteArrayList& Topics)
{
    const std::lock_guard Lock(FMutex);
    FTopics = Topics;
    FTopicsChanged = true;
}

QString TMqttWorker::Broker() const
{
    return FOptions.Endpoint.Text();
}

// A client that has once connected with MQTT 5 keeps that connection's properties and refuses a
// 3.1.1 connect with them: another protocol takes a new client.
bool TMqttWorker::Speak(bool V5)
{
    if (FClient && V5 == FV5)
        return true;
    if (FClient)
        mosquitto_destroy(FClient);
    FClient = nullptr;
    FV5 = V5;
    return Setup();
}

bool TMqttWorker::Setup()
{
    const QByteArray Id = FOptions.ClientId.toUtf8();
    FClient = mosquitto_new(Id.isEmpty() ? nullptr : Id.constData(), true, this);
    if (!FClient)
        return false;
    mosquitto_int_option(FClient, MOSQ_OPT_PROTOCOL_VERSION, FV5 ? MQTT_PROTOCOL_V5 : MQTT_PROTOCOL_V311);
    // Acknowledgements and pings are small: sent at once, not held back for the next packet.
    mosquitto_int_option(FClient, MOSQ_OPT_TCP_NODELAY, 1);
    mosquitto_connect_callback_set(FClient, &TMqttWorker::OnConnect);
    mosquitto_message_callback_set(FClient, &TMqttWorker::OnMessage);
    mosquitto_subscribe_callback_set(FClient, &TMqttWorker::OnSubscribe);
    mosquitto_log_callback_set(FClient, &TMqttWorker::OnLog);
    const TMqttEndpoint& E = FOptions.Endpoint;
    if (!E.User.isEmpty()) {
        const QByteArray User = E.User.toUtf8();
        const QByteArray Password = FOptions.Password.toUtf8();
        if (mosquitto_username_pw_set(FClient, User.constData(), Password.isEmpty() ? nullptr : Password.constData())
            != MOSQ_ERR_SUCCESS)
            return false;
    }
    if (E.Tls) {
        const QByteArray Ca = FOptions.CaFile.toLocal8Bit();
        if (mosquitto_tls_set(FClient, Ca.isEmpty() ? nullptr : Ca.constData(), Ca.isEmpty() ? SystemCaPath : nullptr,
                              nullptr, nullptr, nullptr)
            != MOSQ_ERR_SUCCESS)
            return false;
    }
    return true;
}

// Without a client there is nothing to try: said once, then the thread waits to be stopped.
void TMqttWorker::NoClient()
{
    Report({TLinkState::Lost, QStringLiteral("Клиент MQTT для «%1» не создан.").arg(Broker()), 0});
    while (!Stopping())
        WaitUntil(LiveNowMs() + 3600 * 1000);
}

void TMqttWorker::Run()
{
    if (!Speak(FOptions.Protocol != TMqttProtocol::V311)) {
        NoClient();
    } else {
        TRetrySchedule Schedule(FOptions.Retry);
        Report({TLinkState::Connecting, QStringLiteral("Подключение к брокеру «%1»…").arg(Broker()), 0});
        while (!Stopping()) {
            ++FAttempts;
            const TOutcome Outcome = Session();
            if (Stopping())
                break;
            if (Outcome.Older && Speak(false))
                continue;
            // 3.1.1 is tried once after MQTT 5 failed: a broker killed mid-handshake must not leave
            // the link without MQTT 5's packet size limit for good.
            if (!Speak(FOptions.Protocol != TMqttProtocol::V311)) {
                NoClient();
                break;
            }
            if (FConnected)
                Schedule.Connected();
            const qint64 Next = Schedule.Failed(LiveNowMs(), Outcome.Refused);
            const QString Text = Outcome.Refused ? QStringLiteral("Брокер «%1» отклонил вход: %2.")
                                                 : QStringLiteral("Нет связи с брокером «%1»: %2.");
            FNextAttemptMs = Next;
            Report(
                {Outcome.Refused ? TLinkState::Refused : TLinkState::Lost, Text.arg(Broker(), Outcome.Reason), Next});
            WaitUntil(Next);
            FNextAttemptMs = 0;
        }
    }
    if (FClient) {
        // A DISCONNECT tells the broker this was no failure; it goes out at once, from this thread.
        if (FConnected)
            mosquitto_disconnect(FClient);
        mosquitto_destroy(FClient);
        FClient = nullptr;
    }
}

TMqttWorker::TOutcome TMqttWorker::Session()
{
    FConnack = -1;
    FConnected = false;
    FFirstSubscribe = -1;
    FFirstSubscribed = false;
    FSubscribed.clear();
    FSubscribing.clear();
    FTlsLog.clear();
    const QByteArray Host = FOptions.Endpoint.Host.toUtf8();
    int Errno = 0;
    const int Rc =
        FV5 ? ConnectV5(Host, Errno)
            : mosquitto_connect_async(FClient, Host.constData(), FOptions.Endpoint.Port, FOptions.KeepAliveSeconds);
    if (!FV5)
        Errno = errno;
    if (Rc != MOSQ_ERR_SUCCESS)
        return {false, Rc == MOSQ_ERR_TLS ? TlsErrorText(FTlsLog) : LinkErrorText(Rc, Errno)};
    TOutcome Outcome;
    Loop(Outcome, LiveNowMs() + FOptions.ConnectTimeoutMs);
    return Outcome;
}

// The network loop of one session, until it ends or the link is stopped.
void TMqttWorker::Loop(TOutcome& Outcome, qint64 Deadline)
{
    while (!Stopping()) {
        if (HoldBack())
            continue;
        const int Rc = mosquitto_loop(FClient, LoopTimeoutMs, 1);
        const int Errno = errno;
        AckAtOnce();
        if (FConnack > 0) {
            const bool Older = FV5 && FOptions.Protocol == TMqttProtocol::Auto
                            && (FConnack == MQTT_RC_UNSUPPORTED_PROTOCOL_VERSION || FConnack == 1);
            Outcome = {IsLoginRefusal(FConnack), ConnackText(FConnack), Older};
            return;
        }
        if (FConnack == 0 && !FConnected)
            Connected();
        if (Rc != MOSQ_ERR_SUCCESS) {
            // A broker of MQTT 3.1.1 alone may close the connection on an MQTT 5 CONNECT without
            // answering it (as the 3.1.1 standard would, with a refusal) at all.
            const bool Older =
                FV5 && FOptions.Protocol == TMqttProtocol::Auto && FConnack < 0 && Rc == MOSQ_ERR_CONN_LOST;
            Outcome = {false, Rc == MOSQ_ERR_TLS ? TlsErrorText(FTlsLog) : LinkErrorText(Rc, Errno), Older};
            return;
        }
        if (FConnected) {
            Subscribe();
        } else if (LiveNowMs() > Deadline) {
            Outcome = {false,
                       QStringLiteral("брокер не ответил за %1 с").arg(double(FOptions.ConnectTimeoutMs) / 1000)};
            return;
        }
    }
}

// At QoS 1 every value counts: while the reader is far behind, nothing more is read from the
// socket, the broker keeps the rest (unacknowledged, so none is lost) and TCP holds it back, and
// the link's memory stays bounded. Only outgoing packets and pings go on meanwhile. True while
// holding back.
bool TMqttWorker::HoldBack()
{
    if (FOptions.Qos < 1 || !FConnected || !FQueue.Full())
        return false;
    if (mosquitto_want_write(FClient))
        mosquitto_loop_write(FClient, 1);
    mosquitto_loop_misc(FClient);
    FQueue.WaitForRoom(HoldBackSliceMs);
    return true;
}

// A broker sends small messages with Nagle's algorithm on by default: it holds each one back until
// the one before is acknowledged. Acknowledging at once, rather than after the kernel's delay of
// up to 40 ms, keeps that hold to a round trip. The kernel forgets the choice after a while, so it
// is made again after every turn of the loop.
void TMqttWorker::AckAtOnce()
{
    const int Socket = mosquitto_socket(FClient);
    if (Socket < 0)
        return;
    const int On = 1;
    setsockopt(Socket, IPPROTO_TCP, TCP_QUICKACK, &On, sizeof On);
}

// The session counts as up once the broker has the subscriptions: from then on nothing published
// to the topics is missed.
void TMqttWorker::Connected()
{
    if (FFirstSubscribe < 0) {
        FFirstSubscribe = Subscribe();
        FFirstSubscribed = FFirstSubscribe == 0;
    }
    if (!FFirstSubscribed)
        return;
    FConnected = true;
    Report({TLinkState::Connected, QStringLiteral("Подключено к брокеру «%1».").arg(Broker()), 0});
}

// Brings the subscriptions in line with the topics: on a new session all of them, later only the
// topics added (subscribing again would bring every retained value a second time).
// The message id of the subscription sent, 0 when none was.
int TMqttWorker::Subscribe()
{
    QByteArrayList Topics;
    {
        const std::lock_guard Lock(FMutex);
        if (!FTopicsChanged && !FSubscribed.isEmpty())
            return 0;
        FTopicsChanged = false;
        Topics = FTopics;
    }
    QByteArrayList Added;
    QByteArrayList Removed;
    for (const QByteArray& T : Topics) {
        if (!FSubscribed.contains(T))
            Added.push_back(T);
    }
    for (const QByteArray& T : FSubscribed) {
        if (!Topics.contains(T))
            Removed.push_back(T);
    }
    FSubscribed = Topics;
    if (!Removed.isEmpty()) {
        auto P = Pointers(Removed);
        mosquitto_unsubscribe_multiple(FClient, nullptr, int(P.size()), const_cast<char* const*>(P.data()), nullptr);
    }
    int Mid = 0;
    if (!Added.isEmpty()) {
        auto P = Pointers(Added);
        if (mosquitto_subscribe_multiple(FClient, &Mid, int(P.size()), const_cast<char* const*>(P.data()), FOptions.Qos,
                                         0, nullptr)
            != MOSQ_ERR_SUCCESS)
            Mid = 0;
        else
            FSubscribing[Mid] = Added;
    }
    return Mid;
}

void TMqttWorker::Report(const TLinkStatus& Status)
{
    if (Status.State == FLastStatus.State && Status.Message == FLastStatus.Message)
        return;
    FLastStatus = Status;
    if (FQueue.Push(Status))
        FWake();
}

bool TMqttWorker::WaitUntil(qint64 WhenMs)
{
    std::unique_lock Lock(FMutex);
    const std::chrono::steady_clock::time_point When{
        std::chrono::milliseconds(std::min(WhenMs, LiveNowMs() + 86400000))};
    return !FWakeUp.wait_until(Lock, When, [this] { return FStop.load(); });
}

void TMqttWorker::OnConnect(mosquitto*, void* Self, int Code)
{
    // Within mosquitto_loop on the worker's thread: the loop acts on it when the call returns.
    static_cast<TMqttWorker*>(Self)->FConnack = Code;
}

void TMqttWorker::OnMessage(mosquitto*, void* Self, const mosquitto_message* Message)
{
    auto* W = static_cast<TMqttWorker*>(Self);
    TMqttMessage M;
    M.Topic = QByteArray(Message->topic);
    M.Size = Message->payloadlen;
    M.Retained = Message->retain;
    M.TimeMs = LiveNowMs();
    // A payload too large to read is not copied: the reader only needs to know it came.
    if (std::size_t(Message->payloadlen) <= PayloadMaxBytes)
        M.Payload = QByteArray(static_cast<const char*>(Message->payload), Message->payloadlen);
    if (W->FQueue.Push(std::move(M)))
        W->FWake();
}

void TMqttWorker::OnSubscribe(mosquitto*, void* Self, int Mid, int Count, const int* Granted)
{
    auto* W = static_cast<TMqttWorker*>(Self);
    if (Mid == W->FFirstSubscribe)
        W->FFirstSubscribed = true;
    const auto It = W->FSubscribing.find(Mid);
    if (It == W->FSubscribing.end())
        return;
    // A granted QoS of 0x80 (3.1.1) or a reason code from 0x80 on (5): the broker will send
    // nothing on that topic, which the user must hear of rather than wait for values forever.
    for (int I = 0; I < Count && I < It->second.size(); ++I)
        if (Granted[I] >= 0x80 && W->FQueue.PushRefused(It->second[I]))
            W->FWake();
    W->FSubscribing.erase(It);
}

void TMqttWorker::OnLog(mosquitto*, void* Self, int Level, const char* Text)
{
    // The library tells why a TLS connection failed only in its log.
    if ((Level & MOSQ_LOG_ERR) && Text && std::strstr(Text, "OpenSSL Error"))
        static_cast<TMqttWorker*>(Self)->FTlsLog += QString::fromUtf8(Text) + QLatin1Char('\n');
}

// Whether the broker's port takes a TCP connection, within the connect timeout and while the link
// is not stopped: MQTT 5's connect with properties is a blocking one, and must not hang on a host
// that does not answer. MOSQ_ERR_SUCCESS, or the error and its errno.
int TMqttWorker::Probe(const QByteArray& Host, int& Errno)
{
    addrinfo Hints{};
    Hints.ai_family = AF_UNSPEC;
    Hints.ai_socktype = SOCK_STREAM;
    addrinfo* Found = nullptr;
    const QByteArray Port = QByteArray::number(FOptions.Endpoint.Port);
    if (getaddrinfo(Host.constData(), Port.constData(), &Hints, &Found) != 0 || !Found)
        return MOSQ_ERR_EAI;
    const qint64 Deadline = LiveNowMs() + FOptions.ConnectTimeoutMs;
    Errno = ETIMEDOUT;
    for (addrinfo* A = Found; A && !Stopping() && LiveNowMs() < Deadline && Errno != 0; A = A->ai_next) {
        const int Socket = socket(A->ai_family, A->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, A->ai_protocol);
        if (Socket < 0)
            continue;
        Errno = connect(Socket, A->ai_addr, A->ai_addrlen) == 0 ? 0 : errno;
        pollfd P{Socket, POLLOUT, 0};
        while (Errno == EINPROGRESS && !Stopping() && LiveNowMs() < Deadline)
            if (poll(&P, 1, LoopTimeoutMs) > 0) {
                socklen_t Size = sizeof Errno;
                getsockopt(Socket, SOL_SOCKET, SO_ERROR, &Errno, &Size);
            }
        close(Socket);
    }
    freeaddrinfo(Found);
    return Errno == 0 ? MOSQ_ERR_SUCCESS : MOSQ_ERR_ERRNO;
}

// The MQTT 5 connect, declaring the largest packet this client takes.
int TMqttWorker::ConnectV5(const QByteArray& Host, int& Errno)
{
    if (const int Rc = Probe(Host, Errno); Rc != MOSQ_ERR_SUCCESS)
        return Rc;
    mosquitto_property* Properties = nullptr;
    mosquitto_property_add_int32(&Properties, MQTT_PROP_MAXIMUM_PACKET_SIZE, MaxPacketBytes);
    const int Rc = mosquitto_connect_bind_v5(FClient, Host.constData(), FOptions.Endpoint.Port,
                                             FOptions.KeepAliveSeconds, nullptr, Properties);
    Errno = errno;
    mosquitto_property_free_all(&Properties);
    return Rc;
}
