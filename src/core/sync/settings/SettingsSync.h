#pragma once

#include "base/framework/TimerFactory.h"
#include "core/sync/AccountState.h"
#include "core/sync/settings/SyncedSettingsPort.h"

#include <QObject>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace vellis {

class AccountController;

// Keeps the shared settings the same on every device of the account, as one blob sealed with the
// settings key. Pulls the blob whenever the account becomes signed in and pushes a new one 2 s
// after the last change of a shared setting while signed in; until a pull has succeeded since the
// sign-in, a push pulls first, so local changes never overwrite a blob that was not read yet.
// Values it applies are not pushed back. Every failure ends its step quietly: nothing is retried,
// shown or logged, and the blob never leaves this object in the clear.
class SettingsSync : public QObject {
public:
    static constexpr int pushDelayMs = 2000;

    SettingsSync(std::shared_ptr<AccountController> account, std::shared_ptr<SyncedSettingsPort> settings,
                 TimerFactory& timers);
    ~SettingsSync() override;

    // Stops listening and cancels a pending push; steps still running give up at their next wait.
    void dispose();

    QCoro::Task<> pull();
    QCoro::Task<> push();

    // Whether the account's blob was applied (or found empty) since the user last signed in.
    bool pulled() const { return _pulled; }

private:
    void accountChanged();
    void schedulePush();
    QCoro::Task<> pushAfterPull();
    QCoro::Task<> pullFor(quint64 signIn);
    bool gone(const std::weak_ptr<bool>& alive) const;

    std::shared_ptr<AccountController> _account;
    std::shared_ptr<SyncedSettingsPort> _settings;
    TimerFactory& _timers;
    std::unique_ptr<Timer> _pushTimer;
    std::optional<AccountStatus> _lastStatus;
    // Moves at every sign-in and sign-out, so a pull begun for an earlier session applies nothing.
    quint64 _signIn = 0;
    bool _applying = false;
    bool _pulled = false;
    bool _disposed = false;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace vellis
