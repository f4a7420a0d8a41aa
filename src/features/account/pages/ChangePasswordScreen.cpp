#include "features/account/pages/ChangePasswordScreen.h"

#include "base/framework/ProviderContainer.h"
#include "base/framework/RunDetached.h"
#include "core/sync/AccountController.h"
#include "core/sync/SyncApiException.h"
#include "features/account/pages/AccountButtons.h"
#include "features/account/pages/AccountFailureTexts.h"
#include "features/account/pages/AccountField.h"
#include "features/account/pages/AccountPageFrame.h"
#include "features/account/pages/AccountPageTexts.h"
#include "features/account/pages/AccountText.h"
#include "features/account/pages/PasswordVisibility.h"
#include "features/account/providers/AccountProviders.h"
#include "features/shell/SelectionState.h"
#include "router/AppRouterProvider.h"
#include "ui/widgets/AutofillCommit.h"
#include "ui/widgets/Toast.h"

#include <QVBoxLayout>

namespace vellis {
namespace {

constexpr int kMinPasswordLength = 8;

}  // namespace

ChangePasswordScreen::ChangePasswordScreen(ProviderContainer& container, AccountPageEnvironment environment,
                                           bool inPane, QWidget* parent)
    : QWidget(parent), _container(&container), _environment(std::move(environment)), _inPane(inPane) {
    using namespace accounttexts;
    auto* visibility = new PasswordVisibility(this);
    // In the pane the reading pane draws the grain.
    _frame = AccountPageFrame::fill(this, {changePasswordHeader, !inPane, true});
    QVBoxLayout* column = _frame->column();
    column->addWidget(AccountText::title(changePasswordTitle, _frame));
    column->addWidget(AccountText::intro(changePasswordIntro, _frame));
    _password = new AccountField(newPasswordLabel, AccountField::Kind::password, visibility, _frame);
    column->addWidget(_password);
    _confirmation =
        new AccountField(confirmNewPasswordLabel, AccountField::Kind::password, visibility, _frame);
    column->addWidget(_confirmation);
    _errorLine = AccountText::errorLine(_frame);
    column->addWidget(_errorLine);
    _submit = new AccountMainButton(changePassword, _frame);
    column->addWidget(_submit);
    column->addStretch(1);

    connect(_frame, &AccountPageFrame::backClicked, this, [this] {
        if (!_busy) close();
    });
    connect(_submit, &QAbstractButton::clicked, this, [this] { runDetached(submit()); });
    render();
}

void ChangePasswordScreen::close() {
    if (!_container) return;
    if (_inPane)
        _container->read(settingsPaneProvider)->pop();
    else
        _container->read(appRouterProvider)->pop();
}

QCoro::Task<> ChangePasswordScreen::submit() {
    if (_busy) co_return;
    const QString password = _password->text();
    // The length is judged before the match.
    if (password.size() < kMinPasswordLength) {
        _error = accounttexts::shortNewPassword;
        render();
        co_return;
    }
    if (_confirmation->text() != password) {
        _error = accounttexts::passwordsDiffer;
        render();
        co_return;
    }
    _busy = true;
    _error.reset();
    render();

    const QPointer<ChangePasswordScreen> self(this);
    TimerFactory& timers = *_environment.timers;
    std::optional<QString> failure;
    try {
        const std::shared_ptr<AccountController> account = readAccountController(_container);
        co_await account->changePassword(password);
        co_await commitAutofillForSave(timers);
        if (!self) co_return;
        showVellisToast(accounttexts::passwordChanged);
        close();
    } catch (const std::exception&) {
        failure = describeCurrentFailure(describeChangePasswordFailure);
    }
    if (!self) co_return;
    if (failure) _error = failure;
    _busy = false;
    render();
}

void ChangePasswordScreen::render() {
    if (QAbstractButton* back = _frame->backButton()) back->setEnabled(!_busy);
    for (AccountField* field : {_password, _confirmation}) field->setBusy(_busy);
    _submit->setEnabled(!_busy);
    _submit->setBusy(_busy);
    _errorLine->setError(_error);
}

}  // namespace vellis
