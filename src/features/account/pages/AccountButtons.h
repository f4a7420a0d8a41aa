#pragma once

#include <QAbstractButton>

namespace vellis {

class Spinner;

// The page's full-width main button: filled in the accent (or destructive) colour, faded while
// disabled, and a spinner in place of its label while the page is busy.
class AccountMainButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit AccountMainButton(const QString& label, QWidget* parent = nullptr);

    void setDestructive(bool destructive);
    bool isDestructive() const { return _destructive; }
    void setBusy(bool busy);
    bool isBusy() const { return _busy; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool _destructive = false;
    bool _busy = false;
    Spinner* _spinner;
};

// A centred text button: accent for the page's main alternative, muted for secondary ones,
// faded while disabled.
class AccountLink : public QAbstractButton {
    Q_OBJECT
public:
    enum class Tone { accent, muted };

    AccountLink(const QString& label, Tone tone, QWidget* parent = nullptr);

    void setTone(Tone tone);
    Tone tone() const { return _tone; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Tone _tone;
};

// A checkbox followed by a statement; a click anywhere on the row toggles it.
class AcknowledgementRow : public QAbstractButton {
    Q_OBJECT
public:
    explicit AcknowledgementRow(const QString& statement, bool destructive = false,
                                QWidget* parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor toneColor() const;
    QRectF textRect(double width) const;

    bool _destructive;
};

}  // namespace vellis
