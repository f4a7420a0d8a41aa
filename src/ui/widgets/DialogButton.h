#pragma once

#include <QAbstractButton>
#include <QColor>

namespace vellis {

// The two buttons of the shared dialog frame: a quiet text button, and a filled one whose fill
// the dialog chooses (accent, or the destructive colour).
class DialogButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Kind { Text, Filled };

    DialogButton(const QString& label, Kind kind, QWidget* parent = nullptr);

    void setFill(const QColor& fill);
    QColor fill() const { return _fill; }
    Kind kind() const { return _kind; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Kind _kind;
    QColor _fill;
};

}  // namespace vellis
