#pragma once

#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;

namespace vellis {

class DbRecoveryPromptController;

// The root view's layer that explains a library set aside at start-up: unreadable with this
// device's key, or damaged. While the prompt is down it is hidden and every click goes through;
// while it is up it covers the window and offers to go on with the empty library or to quit.
class DbRecoveryGate : public QWidget {
    Q_OBJECT

public:
    DbRecoveryGate(std::shared_ptr<DbRecoveryPromptController> prompt, std::function<void()> quit,
                   QWidget* parent = nullptr);

    QPushButton* continueButton() const { return _continue; }
    QPushButton* quitButton() const { return _quit; }
    QLabel* body() const { return _body; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void applyTheme();

    std::shared_ptr<DbRecoveryPromptController> _prompt;
    QLabel* _title;
    QLabel* _body;
    QPushButton* _continue;
    QPushButton* _quit;
};

}  // namespace vellis
