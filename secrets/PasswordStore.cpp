/*
 * Reads, writes and deletes broker passwords in the desktop secret store through QtKeychain jobs.
 * Run makes each job synchronous: it ties the job's finished signal and a timeout to one local
 * event loop, starts the job and waits. The three public calls differ only in the job type, the
 * payload and whether a missing entry counts as a failure. ErrorText turns the store's codes into
 * the Russian messages callers show.
 */
#include "secrets/PasswordStore.h"

#include <QEventLoop>
#include <QTimer>
#include <functional>
#include <qt6keychain/keychain.h>

namespace {

QString StoreName()
{
    return QStringLiteral("хранилище паролей рабочего стола");
}

// The store's own texts are English and may carry details of the desktop: ours name the cause.
QString ErrorText(QKeychain::Error Code)
{
    switch (Code) {
    case QKeychain::NoError:
    case QKeychain::EntryNotFound: return QString();
    case QKeychain::NoBackendAvailable:
        return QStringLiteral("Нет доступа к %1: служба секретов не запущена.").arg(StoreName());
    case QKeychain::AccessDeniedByUser:
        return QStringLiteral("Доступ к паролю в %1 не разрешён пользователем.").arg(StoreName());
    case QKeychain::AccessDenied:
        return QStringLiteral("Хранилище паролей рабочего стола отказало в доступе: возможно, оно заблокировано.");
    case QKeychain::CouldNotDeleteEntry: return QStringLiteral("Пароль из хранилища паролей не удалён.");
    case QKeychain::NotImplemented: return QStringLiteral("Хранилище паролей на этой системе не поддерживается.");
    case QKeychain::OtherError: break;
    }
    return QStringLiteral("Хранилище паролей рабочего стола не выполнило запрос: служба секретов не запущена "
                          "или работает неправильно.");
}

// Starts the job and waits for it; false with the reason when it failed or gave no answer in time.
// A job left waiting deletes itself once it ends: nothing of this call is left for it to reach.
bool Run(QKeychain::Job* Job, const QString& Key, int TimeoutMs, QString& Error, bool NotFoundIsError,
         const std::function<void(QKeychain::Job*)>& OnDone = nullptr)
{
    // With auto-delete the job frees itself after it finishes, even when Run has already returned
    // on timeout. With the insecure fallback off, nothing is written outside the store.
    Job->setAutoDelete(true);
    Job->setInsecureFallback(false);
    Job->setKey(Key);
    QEventLoop Loop;
    QKeychain::Error Code = QKeychain::OtherError;
    bool Finished = false;
    // The lambda writes into Run's locals, so the timeout path disconnects it before they go out
    // of scope.
    QObject::connect(Job, &QKeychain::Job::finished, &Loop, [&](QKeychain::Job* Done) {
        Code = Done->error();
        Finished = true;
        if (OnDone)
            OnDone(Done);
        Loop.quit();
    });
    QTimer::singleShot(TimeoutMs, &Loop, &QEventLoop::quit);
    Job->start();
    // A job that finished inside start() has already set Finished. Entering the loop then would
    // wait out the full timeout, because the quit has already happened.
    if (!Finished)
        Loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!Finished) {
        QObject::disconnect(Job, nullptr, &Loop, nullptr);
        // The division is done in floating point, so the default 10000 ms shows as 10 and 2500 ms
        // as 2.5.
        Error = QStringLiteral("Хранилище паролей рабочего стола не ответило за %1 с.").arg(TimeoutMs / 1000.0);
        return false;
    }
    // Read and delete pass NotFoundIsError false, so an absent key counts as success; write passes
    // true.
    if (Code == QKeychain::NoError || (Code == QKeychain::EntryNotFound && !NotFoundIsError))
        return true;
    Error = ErrorText(Code);
    return false;
}

}  // namespace

QString PasswordKey(const TMqttEndpoint& Endpoint)
{
    return Endpoint.Text();
}

std::optional<QString> ReadStoredPassword(const QString& Key, QString& Error, int TimeoutMs)
{
    Error.clear();
    auto* Job = new QKeychain::ReadPasswordJob(QString::fromLatin1(PasswordStoreService));
    std::optional<QString> Password;
    // Takes the text only on NoError. After EntryNotFound, Password stays empty and the caller
    // gets nullopt with an empty Error.
    const auto Take = [&Password](QKeychain::Job* Done) {
        if (Done->error() == QKeychain::NoError)
            Password = static_cast<QKeychain::ReadPasswordJob*>(Done)->textData();
    };
    if (!Run(Job, Key, TimeoutMs, Error, false, Take))
        return std::nullopt;
    return Password;
}

bool StorePassword(const QString& Key, const QString& Password, QString& Error, int TimeoutMs)
{
    Error.clear();
    auto* Job = new QKeychain::WritePasswordJob(QString::fromLatin1(PasswordStoreService));
    Job->setTextData(Password);
    return Run(Job, Key, TimeoutMs, Error, true);
}

bool ForgetPassword(const QString& Key, QString& Error, int TimeoutMs)
{
    Error.clear();
    auto* Job = new QKeychain::DeletePasswordJob(QString::fromLatin1(PasswordStoreService));
    return Run(Job, Key, TimeoutMs, Error, false);
}
