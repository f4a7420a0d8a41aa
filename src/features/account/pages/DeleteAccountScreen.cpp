#include "features/account/pages/DeleteAccountScreen.h"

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
#include "features/notes/NoteScreens.h"
#include "features/shell/ConfirmPrompt.h"
#include "router/AppRouterProvider.h"
#include "ui/widgets/Toast.h"

#include <QVBoxLayout>

namespace vellis {

DeleteAccountScreen::DeleteAccountScreen(ProviderContainer& container, AccountPageEnvironment environment,
                                         QWidget* parent)
    : QWidget(parent), _container(&container), _environment(std::move(environment)) {
    using namespace accounttexts;
    auto* visibility = new PasswordVisibility(this);
    _frame = AccountPageFrame::fill(this, {deleteHeader, true, false});
    QVBoxLayout* column = _frame->column();
    column->addWidget(AccountText::title(deleteTitle, _frame));
    column->addWidget(AccountText::intro(deleteIntro, _frame));
    _password = new AccountField(confirmPasswordLabel, AccountField::Kind::password, visibility, _frame);
    column->addWidget(_password);
    _acknowledgement = new AcknowledgementRow(deleteAcknowledgement, true, _frame);
    column->addWidget(_acknowledgement);
    // The error line and the button stay in view under the scrolling part.
    QVBoxLayout* footer = _frame->footer();
    _errorLine = AccountText::errorLine(_frame);
    footer->addWidget(_errorLine);
    _submit = new AccountMainButton(deleteAccount, _frame);
    _submit->setDestructive(true);
    footer->addWidget(_submit);
    _frame->setScrollShrinksToContent(true);

    connect(_frame, &AccountPageFrame::backClicked, this, [this] {
        if (!_busy && _container) _container->read(appRouterProvider)->pop();
    });
    connect(_password->edit(), &QLineEdit::textChanged, this, [this] { render(); });
    connect(_acknowledgement, &QAbstractButton::toggled, this, [this] { render(); });
    connect(_password, &AccountField::submitted, this, [this] {
        if (canSubmit()) runDetached(submitDelete());
    });
    connect(_submit, &QAbstractButton::clicked, this, [this] {
        if (canSubmit()) runDetached(submitDelete());
    });
    render();
}

bool DeleteAccountScreen::canSubmit() const {
    return !_busy && _acknowledgement->isChecked() && !_password->text().isEmpty();
}

QCoro::Task<> DeleteAccountScreen::submitDelete() {
    // One question at a time: a second press while the dialog is open asks nothing more.
    if (!canSubmit() || _asking || !_container) co_return;
    const QPointer<DeleteAccountScreen> self(this);
    _asking = true;
    const std::shared_ptr<ConfirmPrompt> prompt = _container->read(confirmPromptProvider);
    const std::optional<bool> answer =
        co_await prompt->ask(this, accounttexts::deleteConfirmTitle, accounttexts::deleteConfirmMessage,
                             accounttexts::deleteForever);
    if (!self) co_return;
    _asking = false;
    if (answer != true || !_container) co_return;

    _busy = true;
    _error.reset();
    render();
    const QString password = _password->text();
    std::optional<QString> failure;
    try {
        const std::shared_ptr<AccountController> account = _container->read(accountControllerProvider);
        co_await account->deleteAccount(password);
        if (!self) co_return;
        if (_container) _container->read(appRouterProvider)->go(LibraryScreenArgs{});
        showVellisToast(accounttexts::accountDeleted);
    } catch (const std::exception&) {
        failure = describeCurrentFailure(describeDeleteFailure);
    }
    if (!self) co_return;
    if (failure) _error = failure;
    _busy = false;
    render();
}

void DeleteAccountScreen::render() {
    if (QAbstractButton* back = _frame->backButton()) back->setEnabled(!_busy);
    _password->setBusy(_busy);
    _acknowledgement->setEnabled(!_busy);
    _submit->setEnabled(canSubmit());
    _submit->setBusy(_busy);
    _errorLine->setError(_error);
}

}  // namespace vellis
