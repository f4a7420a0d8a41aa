#pragma once

#include "base/framework/TimerFactory.h"

#include <QString>
#include <QWidget>

#include <memory>

namespace vellis {

class HeaderButton;

// "Copy" that puts its text on the clipboard and reads "Copied" with a tick for a moment after.
class CopyIconButton : public QWidget {
    Q_OBJECT
public:
    static constexpr int copiedMs = 1600;

    CopyIconButton(QString text, TimerFactory& timers, QWidget* parent = nullptr);
    ~CopyIconButton() override {
        if (_reset) _reset->cancel();
    }

    bool isCopied() const { return _copied; }
    void copy();

private:
    void setCopied(bool copied);

    QString _text;
    TimerFactory& _timers;
    HeaderButton* _copy;
    HeaderButton* _done;
    bool _copied = false;
    // Cancelled with the button, so a reset never reaches a button that is gone.
    std::unique_ptr<Timer> _reset;
};

}  // namespace vellis
