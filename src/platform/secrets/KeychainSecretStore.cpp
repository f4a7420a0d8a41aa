#include "platform/secrets/KeychainSecretStore.h"

#include <QCoro/QCoroSignal>

#include <memory>
#include <utility>

namespace vellis {
namespace {

// Jobs are deleted by us, later, so their results can be read after the finished signal returns.
template <class Job>
using JobPtr = std::unique_ptr<Job, void (*)(Job*)>;

template <class Job>
JobPtr<Job> makeJob(const QString& key) {
    auto* job = new Job(QString::fromLatin1(KeychainSecretStore::serviceName));
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(key);
    return {job, [](Job* j) { j->deleteLater(); }};
}

// Holds the job while it runs and hands it back finished.
template <class Job>
QCoro::Task<JobPtr<Job>> runJob(JobPtr<Job> job) {
    auto finished = qCoro(job.get(), &QKeychain::Job::finished);
    job->start();
    co_await finished;
    co_return job;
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

QCoro::Task<SecretRead> KeychainSecretStore::read(QString key) {
    const auto job = co_await runJob(makeJob<QKeychain::ReadPasswordJob>(key));
    SecretRead result;
    result.status = secretStatusFor(job->error());
    if (result.status == SecretStatus::Ok) result.value = job->textData();
    if (result.status == SecretStatus::Error) result.error = job->errorString();
    co_return result;
}

QCoro::Task<SecretStatus> KeychainSecretStore::write(QString key, QString value) {
    auto unstarted = makeJob<QKeychain::WritePasswordJob>(key);
    unstarted->setTextData(value);
    const auto job = co_await runJob(std::move(unstarted));
    // A write has no "not found"; anything but success is a failure.
    co_return job->error() == QKeychain::NoError ? SecretStatus::Ok : SecretStatus::Error;
}

QCoro::Task<SecretStatus> KeychainSecretStore::remove(QString key) {
    const auto job = co_await runJob(makeJob<QKeychain::DeletePasswordJob>(key));
    co_return secretStatusFor(job->error());
}

}  // namespace vellis
