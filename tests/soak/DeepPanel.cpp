/*
 * Prepares a soak-test folder. It writes an 800x480 solid bitmap and a design with Count
 * indicators from DeepIndicators over that picture. It then retains one value per indicator at the
 * broker. RunDeepSetup returns 0, or 1 after printing a Russian message for the first step that
 * fails, skipping the rest.
 */
#include "soak/DeepPanel.h"

#include "design/DesignFile.h"
#include "support/DeepDesign.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>

#include <mosquitto.h>

namespace {

constexpr int Width = 800;
constexpr int Height = 480;

// Every value retained at the broker, or false.
bool PublishRetained(int Port, int Count)
{
    mosquitto_lib_init();
    // Acknowledged, not merely written: past the client's window of 20 in flight, the rest wait in
    // its queue, and a disconnect would drop them.
    int Acked = 0;
    // Acked is the client's user data; the publish callback adds one to it for each acknowledged
    // message.
    mosquitto* Client = mosquitto_new(nullptr, true, &Acked);
    if (Client)
        mosquitto_publish_callback_set(Client, [](mosquitto*, void* Acks, int) { ++*static_cast<int*>(Acks); });
    bool Ok = Client && mosquitto_connect(Client, "127.0.0.1", Port, 10) == MOSQ_ERR_SUCCESS;
    for (int I = 0; Ok && I < Count; ++I) {
        const QByteArray Topic = "deep/v" + QByteArray::number(I);
        // Topic and value follow the index: I = 200 gives deep/v200 with {"v":6}.
        const QByteArray Payload = "{\"v\":" + QByteArray::number(I % 97) + "}";
        // QoS 1 with the retain flag, so the broker acknowledges each value and keeps it for later
        // subscribers.
        Ok = mosquitto_publish(Client, nullptr, Topic.constData(), int(Payload.size()), Payload.constData(), 1, true)
          == MOSQ_ERR_SUCCESS;
        // Every 50 publications a loop of up to 10 ms sends queued messages and takes in
        // acknowledgements.
        if (Ok && I % 50 == 0)
            mosquitto_loop(Client, 10, 1);
    }
    // Bounded: until every publication is acknowledged, ten seconds at most.
    QElapsedTimer T;
    T.start();
    while (Ok && Acked < Count && T.elapsed() < 10'000)
        Ok = mosquitto_loop(Client, 10, 1) == MOSQ_ERR_SUCCESS;
    // A timeout leaves Ok true, so the count is checked here as well.
    Ok = Ok && Acked >= Count;
    if (Client) {
        mosquitto_disconnect(Client);
        mosquitto_destroy(Client);
    }
    mosquitto_lib_cleanup();
    return Ok;
}

}  // namespace

int RunDeepSetup(const QString& Folder, int Count, int Port, QTextStream& Out)
{
    const QDir Dir(Folder);
    QImage Picture(Width, Height, QImage::Format_RGB888);
    Picture.fill(QColor(40, 90, 140));
    const QString PictureFile = Dir.filePath(QStringLiteral("deep.bmp"));
    if (!Picture.save(PictureFile)) {
        Out << QStringLiteral("Не удалось записать %1.\n").arg(PictureFile);
        return 1;
    }
    TScopeDesign Design;
    Design.Picture = PictureFile;
    for (TDeepIndicator& Deep : DeepIndicators(Count, Width, Height))
        Design.Indicators.push_back(std::move(Deep.Design));
    TDesignError Error;
    if (!SaveDesign(Design, Dir.filePath(QStringLiteral("deep.scope")), Error)) {
        Out << QStringLiteral("Не удалось записать deep.scope.\n");
        return 1;
    }
    if (!PublishRetained(Port, Count)) {
        Out << QStringLiteral("Не удалось опубликовать сохраняемые значения на порт %1.\n").arg(Port);
        return 1;
    }
    Out << "deep: " << Count << " indicators, retained values published\n";
    return 0;
}
