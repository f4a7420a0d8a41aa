#pragma once

#include "base/framework/TimerFactory.h"
#include "features/account/pages/AccountPageEnvironment.h"
#include "features/account/pages/ResendCountdown.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

namespace vellis {

class AccountField;
class AccountLink;
class AccountMainButton;
class AccountPageFrame;
class AccountText;
class AppRouter;
class PasswordVisibility;
class ProviderContainer;

// "/account": signs in to an existing account in one step, or creates one in two (the form, then
// the code mailed to the address). Signing in pops the page; a new account replaces it with the
// recovery-key page.
class SignInScreen : public QWidget {
    Q_OBJECT
public:
    SignInScreen(ProviderContainer& container, AccountPageEnvironment environment, bool creating,
                 QWidget* parent = nullptr);
    ~SignInScreen() override;

    bool creating() const { return _creating; }
    bool verifying() const { return _verifying; }
    bool busy() const { return _busy; }
    const std::optional<QString>& error() const { return _error; }
    int resendCooldown() const { return _resendCountdown.remaining(); }
    QString codeIntro() const;

    AccountPageFrame* frame() const { return _frame; }
    AccountField* emailField() const { return _email; }
    AccountField* passwordField() const { return _password; }
    AccountField* codeField() const { return _code; }
    AccountMainButton* mainButton() const { return _submitButton; }
    AccountMainButton* codeButton() const { return _codeButton; }
    AccountLink* modeLink() const { return _modeLink; }
    AccountLink* forgotLink() const { return _forgotLink; }
    AccountLink* resendLink() const { return _resendLink; }
    AccountLink* differentEmailLink() const { return _differentEmailLink; }

private:
    QCoro::Task<> submit();
    QCoro::Task<> submitCode();
    QCoro::Task<> resendCode();
    void switchMode();
    void useDifferentEmail();
    void render();

    // Null once the program is closing.
    std::shared_ptr<AppRouter> router() const;

    QPointer<ProviderContainer> _container;
    AccountPageEnvironment _environment;
    bool _creating;
    bool _verifying = false;
    bool _busy = false;
    std::optional<QString> _error;
    ResendCountdown _resendCountdown;

    PasswordVisibility* _visibility;
    AccountPageFrame* _frame;
    QWidget* _formStep;
    QWidget* _codeStep;
    AccountText* _formTitle;
    AccountText* _codeIntro;
    AccountField* _email;
    AccountField* _password;
    AccountField* _code;
    AccountText* _formError;
    AccountText* _codeError;
    AccountMainButton* _submitButton;
    AccountMainButton* _codeButton;
    AccountLink* _modeLink;
    AccountLink* _forgotLink;
    AccountLink* _resendLink;
    AccountLink* _differentEmailLink;
};

}  // namespace vellis
