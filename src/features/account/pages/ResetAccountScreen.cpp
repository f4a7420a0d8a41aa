#include "features/account/pages/ResetAccountScreen.h"

#include "base/framework/ProviderContainer.h"
#include "base/framework/RunDetached.h"
#include "core/sync/AccountController.h"
#include "core/sync/SyncApiException.h"
#include "features/account/AccountScreens.h"
#include "features/account/pages/AccountButtons.h"
#include "features/account/pages/AccountFailureTexts.h"
#include "features/account/pages/AccountField.h"
#include "features/account/pages/AccountPageFrame.h"
#include "features/account/pages/AccountPageTexts.h"
#include "features/account/pages/AccountText.h"
#include "features/account/pages/PasswordVisibility.h"
#include "features/account/providers/AccountProviders.h"
#include "router/AppRouterProvider.h"
#include "ui/widgets/AutofillCommit.h"

#include <QVBoxLayout>

namespace vellis {
namespace {

constexpr int kMinPasswordLength = 8;
constexpr int kCodeLength = 6;

}  // namespace

ResetAccountScreen::ResetAccountScreen(ProviderContainer& container, AccountPageEnvironment environment,
                                       QWidget* parent)
    : QWidget(parent),
      _container(&container),
      _environment(std::move(environment)),
      _resendCountdown(*_environment.timers, [this] { render(); }) {
    using namespace accounttexts;
    auto* visibility = new PasswordVisibility(this);
    _frame = AccountPageFrame::fill(this, {resetHeader, true, false});

    _formStep = new QWidget(_frame);
    QVBoxLayout* form = AccountPageFrame::stepColumn(_formStep);
    form->addWidget(AccountText::title(resetTitle, _formStep));
    form->addWidget(AccountText::intro(resetWarning, _formStep));
    form->addWidget(new AccountText(
        resetAdvice, [](const VellisTheme& theme) { return theme.type.bodySmall; },
        [](const VellisTheme& theme) { return theme.colors.ink; }, _formStep));
    _email = new AccountField(emailLabel, AccountField::Kind::email, nullptr, _formStep);
    form->addWidget(_email);
    _password = new AccountField(newPasswordLabel, AccountField::Kind::password, visibility, _formStep);
    form->addWidget(_password);
    _acknowledgement = new AcknowledgementRow(resetAcknowledgement, true, _formStep);
    form->addWidget(_acknowledgement);
    _formError = AccountText::errorLine(_formStep);
    form->addWidget(_formError);
    _sendButton = new AccountMainButton(sendVerificationCode, _formStep);
    form->addWidget(_sendButton);

    _codeStep = new QWidget(_frame);
    QVBoxLayout* code = AccountPageFrame::stepColumn(_codeStep);
    code->addWidget(AccountText::title(checkYourEmail, _codeStep));
    _codeIntro = AccountText::intro(QString(), _codeStep);
    code->addWidget(_codeIntro);
    _code = new AccountField(codeLabel, AccountField::Kind::code, nullptr, _codeStep);
    code->addWidget(_code);
    _codeError = AccountText::errorLine(_codeStep);
    code->addWidget(_codeError);
    _resetButton = new AccountMainButton(resetAndErase, _codeStep);
    _resetButton->setDestructive(true);
    code->addWidget(_resetButton);
    _resendLink = new AccountLink(accounttexts::resendCode, AccountLink::Tone::accent, _codeStep);
    code->addWidget(_resendLink, 0, Qt::AlignHCenter);
    _goBackLink = new AccountLink(goBack, AccountLink::Tone::muted, _codeStep);
    code->addWidget(_goBackLink, 0, Qt::AlignHCenter);

    _frame->column()->addWidget(_formStep);
    _frame->column()->addWidget(_codeStep);
    _frame->column()->addStretch(1);

    connect(_frame, &AccountPageFrame::backClicked, this, [this] {
        if (!_busy && _container) _container->read(appRouterProvider)->pop();
    });
    connect(_acknowledgement, &QAbstractButton::toggled, this, [this] { render(); });
    connect(_sendButton, &QAbstractButton::clicked, this, [this] { runDetached(sendCode()); });
    connect(_code, &AccountField::submitted, this, [this] {
        if (!_busy) runDetached(submitReset());
    });
    connect(_resetButton, &QAbstractButton::clicked, this, [this] { runDetached(submitReset()); });
    connect(_resendLink, &QAbstractButton::clicked, this, [this] { runDetached(resendCode()); });
    connect(_goBackLink, &QAbstractButton::clicked, this, [this] {
        if (_busy) return;
        _verifying = false;
        _error.reset();
        render();
    });
    render();
}

QString ResetAccountScreen::codeIntro() const {
    return _codeIntro->text();
}

QCoro::Task<> ResetAccountScreen::sendCode() {
    if (_busy || _verifying || !_acknowledgement->isChecked()) co_return;
    const QString email = _email->text().trimmed();
    if (!email.contains(QLatin1Char('@')) || _password->text().size() < kMinPasswordLength) {
        _error = accounttexts::invalidResetInput;
        render();
        co_return;
    }
    _busy = true;
    _error.reset();
    render();

    const QPointer<ResetAccountScreen> self(this);
    std::optional<QString> failure;
    try {
        const std::shared_ptr<AccountController> account = readAccountController(_container);
        co_await account->startEmailVerification(email);
        if (self) {
            // The code field keeps what it held: going back and on again loses nothing typed.
            _verifying = true;
            _resendCountdown.restart();
        }
    } catch (const std::exception&) {
        failure = describeCurrentFailure(
            [](const SyncApiException& error) { return describeResetFailure(error, false); });
    }
    if (!self) co_return;
    if (failure) _error = failure;
    _busy = false;
    render();
}

QCoro::Task<> ResetAccountScreen::submitReset() {
    if (_busy || !_verifying) co_return;
    const QString code = _code->text().trimmed();
    if (code.size() != kCodeLength) {
        _error = accounttexts::enterSixDigitCode;
        render();
        co_return;
    }
    _busy = true;
    _error.reset();
    render();

    const QPointer<ResetAccountScreen> self(this);
    TimerFactory& timers = *_environment.timers;
    const QString email = _email->text().trimmed();
    const QString newPassword = _password->text();
    std::optional<QString> failure;
    try {
        const std::shared_ptr<AccountController> account = readAccountController(_container);
        const QString recoveryKey = co_await account->resetAccount(email, newPassword, code);
        co_await commitAutofillForSave(timers);
        if (self && _container)
            _container->read(appRouterProvider)
                ->pushReplacement(RecoveryKeyScreenArgs{recoveryKey, RecoveryKeyFlow::reset});
    } catch (const std::exception&) {
        failure = describeCurrentFailure(
            [](const SyncApiException& error) { return describeResetFailure(error, true); });
    }
    if (!self) co_return;
    if (failure) _error = failure;
    _busy = false;
    render();
}

QCoro::Task<> ResetAccountScreen::resendCode() {
    if (_busy || _resendCountdown.remaining() > 0) co_return;
    _error.reset();
    render();
    const QPointer<ResetAccountScreen> self(this);
    const QString email = _email->text().trimmed();
    std::optional<QString> failure;
    try {
        const std::shared_ptr<AccountController> account = readAccountController(_container);
        co_await account->startEmailVerification(email);
    } catch (const std::exception&) {
        failure = describeCurrentFailure(
            [](const SyncApiException& error) { return describeResetFailure(error, false); });
    }
    if (!self) co_return;
    if (failure) _error = failure;
    // A failed resend waits out the countdown too.
    _resendCountdown.restart();
    render();
}

void ResetAccountScreen::render() {
    using namespace accounttexts;
    _formStep->setVisible(!_verifying);
    _codeStep->setVisible(_verifying);
    if (QAbstractButton* back = _frame->backButton()) back->setEnabled(!_busy);
    _codeIntro->setText(resetCodeIntro(_email->text().trimmed()));
    for (AccountField* field : {_email, _password, _code}) field->setBusy(_busy);
    _acknowledgement->setEnabled(!_busy);
    _sendButton->setEnabled(!_busy && _acknowledgement->isChecked());
    _sendButton->setBusy(_busy);
    _resetButton->setEnabled(!_busy);
    _resetButton->setBusy(_busy);
    _goBackLink->setEnabled(!_busy);
    _resendCountdown.showOn(*_resendLink, _busy);
    _formError->setError(_verifying ? std::nullopt : _error);
    _codeError->setError(_verifying ? _error : std::nullopt);
}

}  // namespace vellis
