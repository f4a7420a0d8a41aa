#include "platform/secrets/KeychainSecretStore.h"

#include <QCoro/QCoroSignal>

#include <memory>

namespace vellis {
namespace {

// Jobs are deleted by us, later, so their results can be read after the finished signal returns.
template <class Job>
std::unique_ptr<Job, void (*)(Job*)> makeJob(const QString& key) {
    auto* job = new Job(QString::fromLatin1(KeychainSecretStore::serviceName));
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(key);
    return {job, [](Job* j) { j->deleteLater(); }};
}

template <class Job>
QCoro::Task<> runJob(Job& job) {
    auto finished = qCoro(&job, &QKeychain::Job::finished);
    job.start();
    co_await finished;
}

}  // namespace

SecretStatus secretStatusFor(QKeychain::Error error) {
    switch (error) {
        case QKeychain::NoError:
            return SecretStatus::Ok;
        case QKeychain::EntryNotFound:
            return SecretStatus::NotFound;
        default:
            return SecretStatus::Error;
    }
}

QCoro::Task<SecretRead> KeychainSecretStore::read(const QString& key) {
    auto job = makeJob<QKeychain::ReadPasswordJob>(key);
    co_await runJob(*job);
    SecretRead result;
    result.status = secretStatusFor(job->error());
    if (result.status == SecretStatus::Ok) result.value = job->textData();
    if (result.status == SecretStatus::Error) result.error = job->errorString();
    co_return result;
}

QCoro::Task<SecretStatus> KeychainSecretStore::write(const QString& key, const QString& value) {
    auto job = makeJob<QKeychain::WritePasswordJob>(key);
    job->setTextData(value);
    co_await runJob(*job);
    // A write has no "not found"; anything but success is a failure.
    co_return job->error() == QKeychain::NoError ? SecretStatus::Ok : SecretStatus::Error;
}

QCoro::Task<SecretStatus> KeychainSecretStore::remove(const QString& key) {
    auto job = makeJob<QKeychain::DeletePasswordJob>(key);
    co_await runJob(*job);
    co_return secretStatusFor(job->error());
}

}  // namespace vellis
