#pragma once

#include "features/account/AccountScreens.h"
#include "features/account/pages/AccountPageEnvironment.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

class QTextEdit;

namespace vellis {

class AccountMainButton;
class AccountText;
class AcknowledgementRow;
class KeyActionButton;
class ProviderContainer;

// "/account/recovery-key": shows a newly made recovery key once, offers to copy it or save it in
// a recovery-kit file, and goes on only once the person confirms it is stored. The key lives only
// in the page's arguments; it is written nowhere but where the person asks.
class RecoveryKeyScreen : public QWidget {
    Q_OBJECT
public:
    RecoveryKeyScreen(ProviderContainer& container, AccountPageEnvironment environment,
                      RecoveryKeyScreenArgs args, QWidget* parent = nullptr);

    bool copied() const { return _copied; }
    bool kitSaved() const { return _kitSaved; }
    bool confirmed() const { return _confirmed; }

    QString shownKey() const;
    QString introText() const;
    KeyActionButton* copyButton() const { return _copyButton; }
    KeyActionButton* saveButton() const { return _saveButton; }
    AcknowledgementRow* confirmation() const { return _confirmation; }
    AccountMainButton* continueButton() const { return _continue; }

private:
    QCoro::Task<> copyKey();
    QCoro::Task<> saveKit();
    void proceed();
    void render();

    QPointer<ProviderContainer> _container;
    AccountPageEnvironment _environment;
    RecoveryKeyScreenArgs _args;
    bool _copied = false;
    bool _kitSaved = false;
    bool _confirmed = false;

    QTextEdit* _keyBox;
    AccountText* _intro;
    KeyActionButton* _copyButton;
    KeyActionButton* _saveButton;
    AcknowledgementRow* _confirmation;
    AccountMainButton* _continue;
};

}  // namespace vellis
