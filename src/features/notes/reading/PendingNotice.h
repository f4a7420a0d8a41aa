#pragma once

#include <QWidget>

#include <functional>

class QLabel;

namespace vellis {

class HeaderButton;
class SelectablePlainText;

// The card of a pending note: "Not finished", why, and the action that finishes it, if any.
class PendingNotice : public QWidget {
    Q_OBJECT
public:
    enum class Kind { finishFromTranscript, generateFromAudio, noSavedAudio };

    PendingNotice(Kind kind, std::function<void()> onAction, QWidget* parent = nullptr);

    void setKind(Kind kind);
    Kind kind() const { return _kind; }
    QString message() const;
    // The action's button; null when there is no action.
    HeaderButton* actionButton() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Kind _kind;
    std::function<void()> _onAction;
    SelectablePlainText* _message;
    HeaderButton* _action = nullptr;
};

}  // namespace vellis
