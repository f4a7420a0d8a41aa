#pragma once

#include "features/account/pages/AccountPageEnvironment.h"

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
class ProviderContainer;

// "/account/recover": a forgotten password is replaced with the help of the recovery key; the
// data key stays, so the notes stay readable. Success lands signed in on the library.
class RecoverScreen : public QWidget {
    Q_OBJECT
public:
    RecoverScreen(ProviderContainer& container, AccountPageEnvironment environment,
                  QWidget* parent = nullptr);

    bool busy() const { return _busy; }
    const std::optional<QString>& error() const { return _error; }

    AccountPageFrame* frame() const { return _frame; }
    AccountField* emailField() const { return _email; }
    AccountField* keyField() const { return _key; }
    AccountField* passwordField() const { return _password; }
    AccountMainButton* mainButton() const { return _submit; }
    AccountLink* lostKeyLink() const { return _lostKey; }

private:
    QCoro::Task<> submit();
    void render();

    QPointer<ProviderContainer> _container;
    AccountPageEnvironment _environment;
    bool _busy = false;
    std::optional<QString> _error;

    AccountPageFrame* _frame;
    AccountField* _email;
    AccountField* _key;
    AccountField* _password;
    AccountText* _errorLine;
    AccountMainButton* _submit;
    AccountLink* _lostKey;
};

}  // namespace vellis
