/*
 * Runs a Chromium process headless and talks to it through the DevTools protocol over a WebSocket.
 * Open starts the process with remote debugging on a port it chooses, reads the port and path from
 * the DevToolsActivePort file in the profile directory, connects, and then AttachToPage attaches a
 * flat session to the page target. Call sends one numbered command and spins the event loop until
 * the socket's message handler stores the matching reply in FReplies. Evaluate and Screenshot go
 * through Call in the page's session, so they need a successful Open first.
 */
#include "HeadlessBrowser.h"

#include "WebProbe.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QWebSocket>

QString THeadlessBrowser::Program()
{
    // Returns an empty string when no chromium is found on the search path; the tests skip on
    // that.
    return QStandardPaths::findExecutable(QStringLiteral("chromium"));
}

THeadlessBrowser::THeadlessBrowser() : FDevTools(std::make_unique<QWebSocket>())
{
    // Only messages with an id are replies and are stored under that id; events, which have none,
    // are dropped.
    QObject::connect(FDevTools.get(), &QWebSocket::textMessageReceived, FDevTools.get(), [this](const QString& Text) {
        const QJsonObject Message = QJsonDocument::fromJson(Text.toUtf8()).object();
        if (Message.contains(QStringLiteral("id")))
            FReplies[Message.value(QStringLiteral("id")).toInt()] = Message;
    });
}

THeadlessBrowser::~THeadlessBrowser()
{
    // The browser is asked to close only while the socket is connected; after that the process
    // gets 10 s to exit before it is killed.
    if (FDevTools->state() == QAbstractSocket::ConnectedState)
        Call(QStringLiteral("Browser.close"), {}, false, 5'000);
    FDevTools->abort();
    if (FProcess.state() != QProcess::NotRunning && !FProcess.waitForFinished(10'000)) {
        FProcess.kill();
        FProcess.waitForFinished(5'000);
    }
}

// Port 0 lets the browser choose its DevTools port, and the user data directory is where it writes
// DevToolsActivePort.
bool THeadlessBrowser::Open(const QUrl& Url, QSize Size, QString& Error)
{
    // As the tests run as root, without the sandbox; offline, so nothing reaches out.
    const QStringList Args{QStringLiteral("--headless"),
                           QStringLiteral("--no-sandbox"),
                           QStringLiteral("--disable-gpu"),
                           QStringLiteral("--disable-quic"),
                           QStringLiteral("--no-first-run"),
                           QStringLiteral("--no-default-browser-check"),
                           QStringLiteral("--disable-background-networking"),
                           QStringLiteral("--disable-component-update"),
                           QStringLiteral("--disable-sync"),
                           QStringLiteral("--disable-extensions"),
                           QStringLiteral("--disable-dev-shm-usage"),
                           QStringLiteral("--mute-audio"),
                           QStringLiteral("--hide-scrollbars"),
                           QStringLiteral("--force-color-profile=srgb"),
                           QStringLiteral("--force-device-scale-factor=1"),
                           QStringLiteral("--window-size=%1,%2").arg(Size.width()).arg(Size.height()),
                           QStringLiteral("--remote-debugging-address=127.0.0.1"),
                           QStringLiteral("--remote-debugging-port=0"),
                           QStringLiteral("--user-data-dir=") + FProfile.path(),
                           Url.toString()};
    // Both output streams are merged so that Log shows everything the browser printed.
    FProcess.setProcessChannelMode(QProcess::MergedChannels);
    FProcess.start(Program(), Args);
    if (!FProcess.waitForStarted(20'000)) {
        Error = QStringLiteral("chromium did not start: ") + FProcess.errorString();
        return false;
    }
    // The browser writes its DevTools port and path here once it listens.
    QFile Port(FProfile.filePath(QStringLiteral("DevToolsActivePort")));
    QStringList Lines;
    // Polls the file for two lines, the port first and the WebSocket path second, and stops early
    // if the process has exited, so a failed start is reported without waiting out the 60 s.
    WaitUntil(
        [&] {
            if (Port.open(QIODevice::ReadOnly)) {
                Lines = QString::fromLatin1(Port.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
                Port.close();
            }
            return Lines.size() >= 2 || FProcess.state() == QProcess::NotRunning;
        },
        60'000);
    if (Lines.size() < 2) {
        Error = QStringLiteral("chromium gave no DevTools port: ") + Log();
        return false;
    }
    FDevTools->open(QUrl(QStringLiteral("ws://127.0.0.1:%1%2").arg(Lines[0], Lines[1])));
    if (!WaitUntil([&] { return FDevTools->state() == QAbstractSocket::ConnectedState; }, 20'000)) {
        Error = QStringLiteral("no DevTools connection: ") + FDevTools->errorString();
        return false;
    }
    return AttachToPage(Url, Error);
}

bool THeadlessBrowser::AttachToPage(const QUrl& Url, QString& Error)
{
    QString Target;
    // Polls the target list until a page target exists; when several are listed, the last one
    // wins.
    WaitUntil(
        [&] {
            const QJsonObject R = Call(QStringLiteral("Target.getTargets"), {}, false);
            for (const QJsonValue& Info :
                 R.value(QStringLiteral("result")).toObject().value(QStringLiteral("targetInfos")).toArray()) {
                const QJsonObject I = Info.toObject();
                if (I.value(QStringLiteral("type")).toString() == QLatin1String("page"))
                    Target = I.value(QStringLiteral("targetId")).toString();
            }
            return !Target.isEmpty();
        },
        20'000);
    if (Target.isEmpty()) {
        Error = QStringLiteral("no page for ") + Url.toString();
        return false;
    }
    // flatten makes page commands travel over the same socket, tagged with the sessionId that Call
    // adds when InPage is set.
    const QJsonObject R = Call(QStringLiteral("Target.attachToTarget"),
                               {{QStringLiteral("targetId"), Target}, {QStringLiteral("flatten"), true}}, false);
    FSession = R.value(QStringLiteral("result")).toObject().value(QStringLiteral("sessionId")).toString();
    if (FSession.isEmpty())
        Error = QStringLiteral("could not attach to the page: ") + QJsonDocument(R).toJson();
    return !FSession.isEmpty();
}

QJsonObject THeadlessBrowser::Call(const QString& Method, const QJsonObject& Params, bool InPage, int Ms)
{
    // Ids grow from FNextId so that each reply can be matched to its command.
    const int Id = FNextId++;
    QJsonObject Message{
        {QStringLiteral("id"), Id}, {QStringLiteral("method"), Method}, {QStringLiteral("params"), Params}};
    if (InPage)
        Message.insert(QStringLiteral("sessionId"), FSession);
    FDevTools->sendTextMessage(QString::fromUtf8(QJsonDocument(Message).toJson(QJsonDocument::Compact)));
    // The wait also ends if the socket drops; on that or on a timeout the result is an empty
    // object, whose fields read as empty values.
    WaitUntil([&] { return FReplies.count(Id) > 0 || FDevTools->state() != QAbstractSocket::ConnectedState; }, Ms);
    const auto It = FReplies.find(Id);
    if (It == FReplies.end())
        return {};
    const QJsonObject Reply = It->second;
    // The reply is removed so that FReplies keeps only replies nobody has claimed yet.
    FReplies.erase(It);
    return Reply;
}

QString THeadlessBrowser::Evaluate(const QString& Expression)
{
    // returnByValue makes the result come back as a JSON value rather than a handle to a remote
    // object.
    const QJsonObject R =
        Call(QStringLiteral("Runtime.evaluate"),
             {{QStringLiteral("expression"), Expression}, {QStringLiteral("returnByValue"), true}}, true);
    const QJsonValue Value = R.value(QStringLiteral("result"))
                                 .toObject()
                                 .value(QStringLiteral("result"))
                                 .toObject()
                                 .value(QStringLiteral("value"));
    // Strings are returned as they are and numbers through QString::number; anything else, such as
    // booleans, objects or a thrown exception, gives an empty string.
    return Value.isString() ? Value.toString() : Value.isDouble() ? QString::number(Value.toDouble()) : QString();
}

QImage THeadlessBrowser::Screenshot(const QRect& Clip)
{
    // With scale 1 and the device scale factor forced to 1, one image pixel is one CSS pixel.
    const QJsonObject ClipJson{{QStringLiteral("x"), Clip.x()},
                               {QStringLiteral("y"), Clip.y()},
                               {QStringLiteral("width"), Clip.width()},
                               {QStringLiteral("height"), Clip.height()},
                               {QStringLiteral("scale"), 1}};
    const QJsonObject R =
        Call(QStringLiteral("Page.captureScreenshot"),
             {{QStringLiteral("format"), QStringLiteral("png")}, {QStringLiteral("clip"), ClipJson}}, true);
    // A failed call gives empty data, so the decoded image is null.
    const QByteArray Png = QByteArray::fromBase64(
        R.value(QStringLiteral("result")).toObject().value(QStringLiteral("data")).toString().toLatin1());
    return QImage::fromData(Png, "PNG").convertToFormat(QImage::Format_RGB888);
}

QString THeadlessBrowser::Log()
{
    // readAll consumes what it reads, so each call returns only output not returned before, cut to
    // its last 4000 characters.
    return QString::fromLocal8Bit(FProcess.readAll()).right(4000);
}
