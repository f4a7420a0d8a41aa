#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace vellis {

class ProviderContainer;

// The question asked before a window closes: the shared confirmation dialog's title, message and
// confirm label.
struct CloseQuestion {
    QString title;
    QString message;
    QString confirm;
};

// Answers the question to ask now, or none when closing loses nothing of its kind.
using CloseQuestionSource = std::function<std::optional<CloseQuestion>()>;

// Keeps a window open while closing it would lose something: closing it (the close button, the
// Quit command or its shortcut) asks each question that is due, in the order they were added, and
// only when every one is confirmed does the window close. Each source is read when its turn comes,
// so a loss that has gone while an earlier question was open is not asked about.
class WindowCloseGuard : public QObject {
    Q_OBJECT
public:
    WindowCloseGuard(QWidget* window, ProviderContainer& container);

    void addQuestion(CloseQuestionSource source);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::optional<CloseQuestion> firstDue(std::size_t from, std::size_t* at) const;
    QCoro::Task<> askThenClose();

    QPointer<QWidget> _window;
    ProviderContainer& _container;
    std::vector<CloseQuestionSource> _sources;
    bool _asking = false;
    bool _closing = false;
};

}  // namespace vellis
