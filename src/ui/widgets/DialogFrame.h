#pragma once

#include <QWidget>

class QVBoxLayout;
class QHBoxLayout;

namespace vellis {

class DialogButton;
class PlainTextBlock;

// The frame the confirm, info and name dialogs share: a surface with the large corner radius,
// at most 440 wide (unless set otherwise) and kept 32 from the window's sides, holding a title, a
// body and a row of actions on the right.
class DialogFrame : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 440;
    static constexpr int kSideMargin = 32;

    DialogFrame(const QString& title, QWidget* parent = nullptr);

    int maxWidth() const { return _maxWidth; }
    void setMaxWidth(int width) { _maxWidth = width; }

    void addBody(QWidget* body);
    // A body paragraph in the dialog message style.
    PlainTextBlock* addMessage(const QString& message);
    DialogButton* addSecondaryAction(const QString& label);
    DialogButton* addPrimaryAction(const QString& label, const QColor& fill);

    // Where the frame sits in a window of the given size: centred, width capped.
    static QRect placement(QSize window, QWidget* frame);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void applyTheme();

    PlainTextBlock* _title;
    QList<PlainTextBlock*> _messages;
    QVBoxLayout* _column;
    QHBoxLayout* _actions;
    int _maxWidth = kMaxWidth;
};

}  // namespace vellis
