#include "features/account/pages/SignInScreen.h"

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

SignInScreen::SignInScreen(ProviderContainer& container, AccountPageEnvironment environment, bool creating,
                           QWidget* parent)
    : QWidget(parent),
      _container(&container),
      _environment(std::move(environment)),
      _creating(creating),
      _resendCountdown(*_environment.timers, [this] { render(); }) {
    using accounttexts::signInIntro;
    _visibility = new PasswordVisibility(this);
    _frame = AccountPageFrame::fill(this, {accounttexts::signInHeader, true, false});
    connect(_frame, &AccountPageFrame::backClicked, this, [this] {
        if (const auto navigation = router(); navigation && !_busy) navigation->pop();
    });

    _formStep = new QWidget(_frame);
    QVBoxLayout* form = AccountPageFrame::stepColumn(_formStep);
    _formTitle = AccountText::title(QString(), _formStep);
    form->addWidget(_formTitle);
    form->addWidget(AccountText::intro(signInIntro, _formStep));
    _email = new AccountField(accounttexts::emailLabel, AccountField::Kind::email, nullptr, _formStep);
    form->addWidget(_email);
    _password =
        new AccountField(accounttexts::passwordLabel, AccountField::Kind::password, _visibility, _formStep);
    form->addWidget(_password);
    _formError = AccountText::errorLine(_formStep);
    form->addWidget(_formError);
    _submitButton = new AccountMainButton(QString(), _formStep);
    form->addWidget(_submitButton);
    _modeLink = new AccountLink(QString(), AccountLink::Tone::accent, _formStep);
    form->addWidget(_modeLink, 0, Qt::AlignHCenter);
    _forgotLink = new AccountLink(accounttexts::forgotPassword, AccountLink::Tone::muted, _formStep);
    form->addWidget(_forgotLink, 0, Qt::AlignHCenter);

    _codeStep = new QWidget(_frame);
    QVBoxLayout* code = AccountPageFrame::stepColumn(_codeStep);
    code->addWidget(AccountText::title(accounttexts::checkYourEmail, _codeStep));
    _codeIntro = AccountText::intro(QString(), _codeStep);
    code->addWidget(_codeIntro);
    _code = new AccountField(accounttexts::codeLabel, AccountField::Kind::code, nullptr, _codeStep);
    code->addWidget(_code);
    _codeError = AccountText::errorLine(_codeStep);
    code->addWidget(_codeError);
    _codeButton = new AccountMainButton(accounttexts::verifyAndCreate, _codeStep);
    code->addWidget(_codeButton);
    _resendLink = new AccountLink(accounttexts::resendCode, AccountLink::Tone::accent, _codeStep);
    code->addWidget(_resendLink, 0, Qt::AlignHCenter);
    _differentEmailLink =
        new AccountLink(accounttexts::useDifferentEmail, AccountLink::Tone::muted, _codeStep);
    code->addWidget(_differentEmailLink, 0, Qt::AlignHCenter);

    _frame->column()->addWidget(_formStep);
    _frame->column()->addWidget(_codeStep);
    _frame->column()->addStretch(1);

    connect(_email, &AccountField::submitted, this, [this] { _password->edit()->setFocus(); });
    connect(_password, &AccountField::submitted, this, [this] {
        if (!_busy) runDetached(submit());
    });
    connect(_submitButton, &QAbstractButton::clicked, this, [this] { runDetached(submit()); });
    connect(_code, &AccountField::submitted, this, [this] {
        if (!_busy) runDetached(submitCode());
    });
    connect(_codeButton, &QAbstractButton::clicked, this, [this] { runDetached(submitCode()); });
    connect(_resendLink, &QAbstractButton::clicked, this, [this] { runDetached(resendCode()); });
    connect(_modeLink, &QAbstractButton::clicked, this, &SignInScreen::switchMode);
    connect(_differentEmailLink, &QAbstractButton::clicked, this, &SignInScreen::useDifferentEmail);
    connect(_forgotLink, &QAbstractButton::clicked, this, [this] {
        if (const auto navigation = router(); navigation && !_busy) navigation->push(RecoverScreenArgs{});
    });
    render();
}

SignInScreen::~SignInScreen() = default;

std::shared_ptr<AppRouter> SignInScreen::router() const {
    if (!_container) return nullptr;
    return _container->read(appRouterProvider);
}

QString SignInScreen::codeIntro() const {
    return _codeIntro->text();
}

void SignInScreen::switchMode() {
    if (_busy) return;
    _creating = !_creating;
    _error.reset();
    render();
}

void SignInScreen::useDifferentEmail() {
    if (_busy) return;
    _verifying = false;
    _error.reset();
    render();
}

QCoro::Task<> SignInScreen::submit() {
    if (_busy || _verifying) co_return;
    const QString email = _email->text().trimmed();
    const QString password = _password->text();
    if (!email.contains(QLatin1Char('@')) || password.size() < kMinPasswordLength) {
        _error = accounttexts::invalidSignInInput;
        render();
        co_return;
    }
    _busy = true;
    _error.reset();
    render();

    const QPointer<SignInScreen> self(this);
    TimerFactory& timers = *_environment.timers;
    const bool creating = _creating;
    std::optional<QString> failure;
    try {
        const std::shared_ptr<AccountController> account = readAccountController(_container);
        if (creating) {
            co_await account->startEmailVerification(email);
            if (self) {
                _verifying = true;
                _code->clear();
                _resendCountdown.restart();
            }
        } else {
            co_await account->signIn(email, password);
            co_await commitAutofillForSave(timers);
            if (const auto navigation = self ? router() : nullptr) navigation->pop();
        }
    } catch (const std::exception&) {
        failure = describeCurrentFailure([](const SyncApiException& error) {
            return describeAccountFailure(error, accounttexts::wrongCredentials);
        });
    }
    if (!self) co_return;
    if (failure) _error = failure;
    _busy = false;
    render();
}

QCoro::Task<> SignInScreen::submitCode() {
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

    const QPointer<SignInScreen> self(this);
    TimerFactory& timers = *_environment.timers;
    const QString email = _email->text().trimmed();
    const QString password = _password->text();
    std::optional<SyncApiException> refused;
    bool failed = false;
    try {
        const std::shared_ptr<AccountController> account = readAccountController(_container);
        const QString recoveryKey = co_await account->signUp(email, password, code);
        co_await commitAutofillForSave(timers);
        if (const auto navigation = self ? router() : nullptr)
            navigation->pushReplacement(RecoveryKeyScreenArgs{recoveryKey, RecoveryKeyFlow::signup});
    } catch (const SyncApiException& error) {
        refused = error;
    } catch (const std::exception&) {
        failed = true;
    }
    if (!self) co_return;
    if (refused) {
        if (refused->error() == u"email_registered") {
            _creating = false;
            _verifying = false;
            _error = accounttexts::emailRegistered;
        } else if (refused->error() == u"invalid_code") {
            _error = accounttexts::wrongCode;
        } else {
            _error = describeAccountFailure(*refused);
        }
    } else if (failed) {
        _error = accounttexts::somethingWentWrong;
    }
    _busy = false;
    render();
}

QCoro::Task<> SignInScreen::resendCode() {
    if (_busy || _resendCountdown.remaining() > 0) co_return;
    _error.reset();
    render();
    const QPointer<SignInScreen> self(this);
    const QString email = _email->text().trimmed();
    std::optional<QString> failure;
    try {
        const std::shared_ptr<AccountController> account = readAccountController(_container);
        co_await account->startEmailVerification(email);
    } catch (const std::exception&) {
        failure = describeCurrentFailure(
            [](const SyncApiException& error) { return describeAccountFailure(error); });
    }
    if (!self) co_return;
    if (failure) _error = failure;
    // A failed resend waits out the countdown too.
    _resendCountdown.restart();
    render();
}

void SignInScreen::render() {
    using namespace accounttexts;
    _formStep->setVisible(!_verifying);
    _codeStep->setVisible(_verifying);
    if (QAbstractButton* back = _frame->backButton()) back->setEnabled(!_busy);

    _formTitle->setText(_creating ? createTitle : signInTitle);
    _submitButton->setText(_creating ? createAccount : signIn);
    _submitButton->setAccessibleName(_submitButton->text());
    _modeLink->setText(_creating ? toSignIn : toCreate);
    _forgotLink->setVisible(!_creating);
    _codeIntro->setText(codeSentIntro(_email->text().trimmed()));

    for (AccountField* field : {_email, _password, _code}) field->setBusy(_busy);
    for (AccountMainButton* button : {_submitButton, _codeButton}) {
        button->setEnabled(!_busy);
        button->setBusy(_busy);
    }
    for (AccountLink* link : {_modeLink, _forgotLink, _differentEmailLink}) link->setEnabled(!_busy);
    _resendCountdown.showOn(*_resendLink, _busy);
    _modeLink->updateGeometry();

    _formError->setError(_verifying ? std::nullopt : _error);
    _codeError->setError(_verifying ? _error : std::nullopt);
}

}  // namespace vellis
