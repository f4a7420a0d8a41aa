#pragma once

#include "ui/widgets/Toast.h"

#include <QAbstractButton>
#include <QWidget>

namespace vellis {

class PlainTextBlock;

// The toast's action: its label in accent; the first tap runs the callback, later ones nothing.
class ToastActionButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit ToastActionButton(const QString& label, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// One toast: an accent bar, the optional leading view, the message and the optional action, on
// a raised surface with a hairline border. The widget extends past the surface by the room its
// shadow needs.
class ToastView : public QWidget {
    Q_OBJECT
public:
    ToastView(const ToastRequest& request, QWidget* parent);

    const QString& message() const { return _message; }
    ToastActionButton* actionButton() const { return _actionButton; }
    // Height of the visible surface for the given surface width.
    int surfaceHeightFor(int width) const;
    void setSurfaceGeometry(const QRect& surface);
    static int shadowMargin();

signals:
    // The action ran; the toast should leave.
    void actionTaken();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyTheme();

    QString _message;
    std::function<void()> _onAction;
    bool _actionTaken = false;
    PlainTextBlock* _text = nullptr;
    QWidget* _leading = nullptr;
    ToastActionButton* _actionButton = nullptr;
};

}  // namespace vellis
