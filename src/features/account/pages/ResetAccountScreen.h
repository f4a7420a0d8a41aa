#pragma once

#include "features/account/pages/AccountPageEnvironment.h"
#include "features/account/pages/ResendCountdown.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace vellis {

class AccountField;
class AccountLink;
class AccountMainButton;
class AccountPageFrame;
class AccountText;
class AcknowledgementRow;
class ProviderContainer;

// "/account/reset": for someone who lost both the password and the recovery key. After a code
// mailed to the address the account starts over (everything synced is erased) with a new
// password and keys; the page is then replaced by the new recovery key.
class ResetAccountScreen : public QWidget {
    Q_OBJECT
public:
    ResetAccountScreen(ProviderContainer& container, AccountPageEnvironment environment,
                       QWidget* parent = nullptr);

    bool verifying() const { return _verifying; }
    bool busy() const { return _busy; }
    const std::optional<QString>& error() const { return _error; }
    int resendCooldown() const { return _resendCountdown.remaining(); }
    QString codeIntro() const;

    AccountPageFrame* frame() const { return _frame; }
    AccountField* emailField() const { return _email; }
    AccountField* passwordField() const { return _password; }
    AccountField* codeField() const { return _code; }
    AcknowledgementRow* acknowledgement() const { return _acknowledgement; }
    AccountMainButton* sendButton() const { return _sendButton; }
    AccountMainButton* resetButton() const { return _resetButton; }
    AccountLink* resendLink() const { return _resendLink; }
    AccountLink* goBackLink() const { return _goBackLink; }

private:
    QCoro::Task<> sendCode();
    QCoro::Task<> submitReset();
    QCoro::Task<> resendCode();
    void render();

    QPointer<ProviderContainer> _container;
    AccountPageEnvironment _environment;
    bool _verifying = false;
    bool _busy = false;
    std::optional<QString> _error;
    ResendCountdown _resendCountdown;

    AccountPageFrame* _frame;
    QWidget* _formStep;
    QWidget* _codeStep;
    AccountText* _codeIntro;
    AccountField* _email;
    AccountField* _password;
    AccountField* _code;
    AcknowledgementRow* _acknowledgement;
    AccountText* _formError;
    AccountText* _codeError;
    AccountMainButton* _sendButton;
    AccountMainButton* _resetButton;
    AccountLink* _resendLink;
    AccountLink* _goBackLink;
};

}  // namespace vellis
