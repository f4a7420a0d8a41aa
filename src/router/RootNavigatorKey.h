#pragma once

#include <QPointer>
#include <QWidget>

namespace vellis {

// How code without a view reaches the root navigator: dialogs and sheets opened from outside any
// view use its current context, which exists only while the root navigator is on screen.
class RootNavigatorKey {
public:
    void attach(QWidget* navigator) { _navigator = navigator; }
    // The root navigator while it is shown, else null.
    QWidget* currentContext() const {
        return _navigator && _navigator->isVisible() ? _navigator.data() : nullptr;
    }

private:
    QPointer<QWidget> _navigator;
};

inline RootNavigatorKey rootNavigatorKey;

}  // namespace vellis
