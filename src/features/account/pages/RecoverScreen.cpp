#include "features/account/pages/RecoverScreen.h"

#include "base/framework/ProviderContainer.h"
#include "base/framework/RunDetached.h"
#include "core/sync/AccountController.h"
#include "core/sync/SyncApiException.h"
#include "core/sync/crypto/CryptoErrors.h"
#include "features/account/AccountScreens.h"
#include "features/account/pages/AccountButtons.h"
#include "features/account/pages/AccountFailureTexts.h"
#include "features/account/pages/AccountField.h"
#include "features/account/pages/AccountPageFrame.h"
#include "features/account/pages/AccountPageTexts.h"
#include "features/account/pages/AccountText.h"
#include "features/account/pages/PasswordVisibility.h"
#include "features/account/providers/AccountProviders.h"
#include "features/notes/NoteScreens.h"
#include "router/AppRouterProvider.h"
#include "ui/widgets/AutofillCommit.h"

#include <QVBoxLayout>

namespace vellis {
namespace {

constexpr int kMinPasswordLength = 8;

}  // namespace

RecoverScreen::RecoverScreen(ProviderContainer& container, AccountPageEnvironment environment,
                             QWidget* parent)
    : QWidget(parent), _container(&container), _environment(std::move(environment)) {
    using namespace accounttexts;
    auto* visibility = new PasswordVisibility(this);
    _frame = AccountPageFrame::fill(this, {recoverHeader, true, false});
    QVBoxLayout* column = _frame->column();
    column->addWidget(AccountText::title(recoverTitle, _frame));
    column->addWidget(AccountText::intro(recoverIntro, _frame));
    _email = new AccountField(emailLabel, AccountField::Kind::email, nullptr, _frame);
    column->addWidget(_email);
    _key = new AccountField(recoveryKeyLabel, AccountField::Kind::plain, nullptr, _frame);
    column->addWidget(_key);
    _password = new AccountField(newPasswordLabel, AccountField::Kind::password, visibility, _frame);
    column->addWidget(_password);
    _errorLine = AccountText::errorLine(_frame);
    column->addWidget(_errorLine);
    _submit = new AccountMainButton(resetPassword, _frame);
    column->addWidget(_submit);
    _lostKey = new AccountLink(lostKeyToo, AccountLink::Tone::muted, _frame);
    column->addWidget(_lostKey, 0, Qt::AlignHCenter);
    column->addStretch(1);

    connect(_frame, &AccountPageFrame::backClicked, this, [this] {
        if (!_busy && _container) _container->read(appRouterProvider)->pop();
    });
    connect(_submit, &QAbstractButton::clicked, this, [this] { runDetached(submit()); });
    connect(_lostKey, &QAbstractButton::clicked, this, [this] {
        if (!_busy && _container) _container->read(appRouterProvider)->push(ResetAccountScreenArgs{});
    });
    render();
}

QCoro::Task<> RecoverScreen::submit() {
    if (_busy) co_return;
    const QString email = _email->text().trimmed();
    const QString key = _key->text().trimmed();
    const QString newPassword = _password->text();
    if (!email.contains(QLatin1Char('@')) || key.isEmpty() || newPassword.size() < kMinPasswordLength) {
        _error = accounttexts::invalidRecoverInput;
        render();
        co_return;
    }
    _busy = true;
    _error.reset();
    render();

    const QPointer<RecoverScreen> self(this);
    TimerFactory& timers = *_environment.timers;
    std::optional<QString> failure;
    try {
        const std::shared_ptr<AccountController> account = readAccountController(_container);
        co_await account->recover(email, key, newPassword);
        co_await commitAutofillForSave(timers);
        if (self && _container) _container->read(appRouterProvider)->go(LibraryScreenArgs{});
    } catch (const RecoveryKeyFormatError&) {
        failure = accounttexts::malformedRecoveryKey;
    } catch (const std::exception&) {
        failure = describeCurrentFailure(describeRecoverFailure);
    }
    if (!self) co_return;
    if (failure) _error = failure;
    _busy = false;
    render();
}

void RecoverScreen::render() {
    if (QAbstractButton* back = _frame->backButton()) back->setEnabled(!_busy);
    for (AccountField* field : {_email, _key, _password}) field->setBusy(_busy);
    _submit->setEnabled(!_busy);
    _submit->setBusy(_busy);
    _lostKey->setEnabled(!_busy);
    _errorLine->setError(_error);
}

}  // namespace vellis
