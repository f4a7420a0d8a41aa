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
class AcknowledgementRow;
class ProviderContainer;

// "/account/delete": deletes the account for good after the password, a tick and a confirmation;
// this device is then signed out with its notes reset, and the page ends on the library.
class DeleteAccountScreen : public QWidget {
    Q_OBJECT
public:
    DeleteAccountScreen(ProviderContainer& container, AccountPageEnvironment environment,
                        QWidget* parent = nullptr);

    bool busy() const { return _busy; }
    const std::optional<QString>& error() const { return _error; }
    // Not busy, ticked, and a password typed.
    bool canSubmit() const;

    AccountPageFrame* frame() const { return _frame; }
    AccountField* passwordField() const { return _password; }
    AcknowledgementRow* acknowledgement() const { return _acknowledgement; }
    AccountMainButton* mainButton() const { return _submit; }

private:
    QCoro::Task<> submitDelete();
    void render();

    QPointer<ProviderContainer> _container;
    AccountPageEnvironment _environment;
    bool _busy = false;
    bool _asking = false;
    std::optional<QString> _error;

    AccountPageFrame* _frame;
    AccountField* _password;
    AcknowledgementRow* _acknowledgement;
    AccountText* _errorLine;
    AccountMainButton* _submit;
};

}  // namespace vellis
