#pragma once

#include "features/account/pages/AccountPageEnvironment.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace vellis {

class AccountField;
class AccountMainButton;
class AccountPageFrame;
class AccountText;
class ProviderContainer;

// A new password for the signed-in account; the data key stays and only its wrapping changes.
// Shown as a page of its own or (inPane) on the wide layout's settings pane stack, which it
// leaves by popping only its own pane.
class ChangePasswordScreen : public QWidget {
    Q_OBJECT
public:
    ChangePasswordScreen(ProviderContainer& container, AccountPageEnvironment environment, bool inPane,
                         QWidget* parent = nullptr);

    bool inPane() const { return _inPane; }
    bool busy() const { return _busy; }
    const std::optional<QString>& error() const { return _error; }

    AccountPageFrame* frame() const { return _frame; }
    AccountField* passwordField() const { return _password; }
    AccountField* confirmationField() const { return _confirmation; }
    AccountMainButton* mainButton() const { return _submit; }

private:
    QCoro::Task<> submit();
    void close();
    void render();

    QPointer<ProviderContainer> _container;
    AccountPageEnvironment _environment;
    bool _inPane;
    bool _busy = false;
    std::optional<QString> _error;

    AccountPageFrame* _frame;
    AccountField* _password;
    AccountField* _confirmation;
    AccountText* _errorLine;
    AccountMainButton* _submit;
};

}  // namespace vellis
