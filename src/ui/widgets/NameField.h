#pragma once

#include <QLineEdit>

namespace vellis {

// The single-line field of the name dialog: body text at 17, a dense look with a hairline
// underline that turns accent while focused, and the hint in faded muted while empty.
class NameField : public QLineEdit {
    Q_OBJECT
public:
    NameField(const QString& hint, const QString& initial, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void applyTheme();
};

}  // namespace vellis
