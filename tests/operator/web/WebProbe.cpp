/*
 * Helpers for the web tests. WaitUntil runs the Qt event loop under a deadline. Exchange sends one
 * raw request over TCP and splits the answer into status, headers and body. TPageProbe plays the
 * page's part, rebuilding the panel picture from the rectangle messages it receives over a
 * WebSocket.
 */
#include "WebProbe.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTcpSocket>
#include <QThread>
#include <QWebSocket>

bool WaitUntil(const std::function<bool()>& Done, int Ms)
{
    QDeadlineTimer Deadline(Ms);
    while (!Done()) {
        // Done is asked once more at the deadline, so a state reached during the last wait is not
        // lost.
        if (Deadline.hasExpired())
            return Done();
        // Events are handled for up to 20 ms a round, and the short sleep keeps the loop from
        // spinning when none are pending.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

QByteArray THttpAnswer::Header(const QByteArray& Name) const
{
    // The first line whose name before the colon matches, ignoring case, gives the trimmed value;
    // a missing header gives an empty array.
    for (const QByteArray& Line : Headers.split('\n')) {
        const qsizetype Colon = Line.indexOf(':');
        if (Colon > 0 && Line.left(Colon).trimmed().compare(Name, Qt::CaseInsensitive) == 0)
            return Line.mid(Colon + 1).trimmed();
    }
    return {};
}

THttpAnswer Exchange(quint16 Port, const QByteArray& Raw, int Ms)
{
    QTcpSocket Socket;
    Socket.connectToHost(QHostAddress::LocalHost, Port);
    THttpAnswer Answer;
    // Status stays 0 when no connection comes within Ms.
    if (!WaitUntil([&] { return Socket.state() == QAbstractSocket::ConnectedState; }, Ms))
        return Answer;
    Socket.write(Raw);
    QByteArray All;
    // The answer is collected until the server closes; a server that keeps the connection open
    // ends only with the deadline.
    WaitUntil(
        [&] {
            All += Socket.readAll();
            return Socket.state() == QAbstractSocket::UnconnectedState;
        },
        Ms);
    All += Socket.readAll();
    const qsizetype End = All.indexOf("\r\n\r\n");
    if (!All.startsWith("HTTP/1.1 ") || End < 0)
        return Answer;
    // A well-formed answer starts with "HTTP/1.1 ", nine bytes, so the three-digit status follows.
    // A head without its blank line leaves Status at 0.
    Answer.Status = All.mid(9, 3).toInt();
    Answer.Headers = All.left(End);
    Answer.Body = All.mid(End + 4);
    return Answer;
}

QByteArray RequestHead(const QByteArray& Target, const QByteArray& Extra, const QByteArray& Method)
{
    return Method + ' ' + Target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + Extra + "\r\n";
}

QByteArray UpgradeHead(quint16 Port, const QByteArray& Target, const QByteArray& Extra)
{
    // The Host carries the port, and the key and version lines are the fixed fields a WebSocket
    // upgrade request needs.
    return "GET " + Target + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(Port)
         + "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
           "Sec-WebSocket-Version: 13\r\n"
         + Extra + "\r\n";
}

TPageProbe::TPageProbe(const QUrl& Url) : FSocket(std::make_unique<QWebSocket>())
{
    QObject::connect(FSocket.get(), &QWebSocket::binaryMessageReceived, FSocket.get(),
                     [this](const QByteArray& Bytes) { Take(Bytes); });
    FSocket->open(Url);
}

TPageProbe::~TPageProbe()
{
    // Signals are cut before abort so that closing the socket cannot call Take on a probe being
    // destroyed.
    FSocket->disconnect();
    FSocket->abort();
}

bool TPageProbe::Connected() const
{
    return FSocket->state() == QAbstractSocket::ConnectedState;
}

void TPageProbe::Take(const QByteArray& Bytes)
{
    const std::optional<TRectMessage> M = ReadRectMessage(Bytes);
    const QImage Part = M ? QImage::fromData(M->Png, "PNG").convertToFormat(QImage::Format_RGB888) : QImage();
    // A message is not drawn, and the probe is marked faulty, when it cannot be read, when its PNG
    // does not match its rectangle's size, or when its rectangle leaves the panel.
    if (!M || Part.size() != M->Rect.size() || !QRect(QPoint(), M->Panel).contains(M->Rect)) {
        FFaulty = true;
        return;
    }
    // A new panel size starts a fresh picture in magenta, so any area no message has covered
    // stands out in comparisons.
    if (FPicture.size() != M->Panel) {
        FPicture = QImage(M->Panel, QImage::Format_RGB888);
        FPicture.fill(Qt::magenta);
    }
    for (int Y = 0; Y < Part.height(); ++Y)
        std::copy_n(Part.constScanLine(Y), 3 * Part.width(), FPicture.scanLine(M->Rect.y() + Y) + 3 * M->Rect.x());
    // Only the last message of an update advances DrawnGeneration, so it names the generation
    // whose picture is complete.
    if (M->Flags & LastOfUpdate)
        FDrawn = M->Generation;
    FMessages.append(*M);
}
