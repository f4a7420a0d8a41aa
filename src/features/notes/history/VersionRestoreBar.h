#pragma once

#include <QAbstractButton>
#include <QWidget>

namespace vellis {

// The footer of a version's side panel: one full-width "Restore this version" button. It asks
// first (not destructively: the current state is kept as a version); a yes, while the panel is
// still shown, closes the panel with true.
class VersionRestoreBar : public QWidget {
    Q_OBJECT
public:
    explicit VersionRestoreBar(QWidget* parent = nullptr);

    QAbstractButton* button() const { return _button; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void askAndRestore();

    QAbstractButton* _button;
};

}  // namespace vellis
