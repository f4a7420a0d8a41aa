#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

class QWidget;

namespace vellis {

class ProviderContainer;

// Keeps the main window open while an editor in it holds unsaved edits: closing it (the close
// button, the Quit command or its shortcut) asks the same discard question as navigation does, and
// only a confirm closes it.
class UnsavedEditsGuard : public QObject {
    Q_OBJECT
public:
    UnsavedEditsGuard(QWidget* window, ProviderContainer& container);

    // Whether an editor anywhere in the window differs from what it started from.
    bool hasUnsavedEdits() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCoro::Task<> askThenClose();

    QPointer<QWidget> _window;
    ProviderContainer& _container;
    bool _asking = false;
    bool _closing = false;
};

}  // namespace vellis
