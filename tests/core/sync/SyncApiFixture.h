#pragma once

#include "QtPrinting.h"
#include "TestSupport.h"
#include "core/sync/SyncApi.h"
#include "fakes/account_service/LoopbackAccountService.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace vellis::testing {

// A client talking to its own loopback account service.
class SyncApiTest : public ::testing::Test {
protected:
    SyncApiTest() : api(std::make_unique<SyncApi>(service.baseAddress())) {}

    // Runs a call that should fail with SyncApiException and returns it.
    template <typename T>
    SyncApiException serviceFailureOf(QCoro::Task<T>&& task) {
        try {
            runTask(std::move(task));
        } catch (const SyncApiException& failure) {
            return failure;
        } catch (const std::exception& other) {
            ADD_FAILURE() << "failed with " << errorTypeName(other) << ": " << other.what();
            return SyncApiException(-1, QString());
        }
        ADD_FAILURE() << "the call succeeded";
        return SyncApiException(-1, QString());
    }

    // The type name of what a call threw, or "" when it succeeded.
    template <typename T>
    QString failureTypeOf(QCoro::Task<T>&& task) {
        try {
            runTask(std::move(task));
        } catch (const std::exception& error) {
            return errorTypeName(error);
        }
        return QString();
    }

    // A signed-up account's access token, made through the client itself.
    QString signUp(const QString& email, const QString& authHash = QStringLiteral("auth-hash")) {
        runTask(api->startEmailVerification(email));
        AccountRegistration registration{email,
                                         authHash,
                                         QStringLiteral(R"({"v":1})"),
                                         QStringLiteral("sealed-dek"),
                                         QStringLiteral("sealed-dek-recovery"),
                                         QStringLiteral("recovery-hash"),
                                         QString::fromLatin1(AccountBook::emailCode)};
        return runTask(api->registerAccount(registration)).token;
    }

    LoopbackAccountService service;
    std::unique_ptr<SyncApi> api;
    TempFolder folder;
};

}  // namespace vellis::testing
