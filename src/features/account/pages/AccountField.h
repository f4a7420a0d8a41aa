#pragma once

#include <QLineEdit>
#include <QWidget>

class QAbstractButton;

namespace vellis {

class AccountText;
class PasswordVisibility;

// A label over a single-line field. A masked field hides its text behind "•" and carries an
// eye button that flips the page's PasswordVisibility; the eye stays usable while the page is
// busy, when the field itself only reads.
class AccountField : public QWidget {
    Q_OBJECT
public:
    enum class Kind { email, password, code, plain };

    // visibility: the page's switch, for a masked field; null for one shown as typed.
    AccountField(const QString& label, Kind kind, PasswordVisibility* visibility, QWidget* parent = nullptr);

    QLineEdit* edit() const { return _edit; }
    QString text() const { return _edit->text(); }
    void setText(const QString& text) { _edit->setText(text); }
    void clear() { _edit->clear(); }
    void setBusy(bool busy);
    bool isMasked() const { return _eye != nullptr; }
    QAbstractButton* eyeButton() const { return _eye; }

signals:
    void submitted();  // Enter in the field

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyTheme();
    void reveal(bool visible);

    AccountText* _label;
    QLineEdit* _edit;
    QAbstractButton* _eye = nullptr;
};

}  // namespace vellis
