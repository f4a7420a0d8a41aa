#pragma once

#include "base/framework/TimerFactory.h"
#include "ui/widgets/note/NoteCardPainter.h"

#include <QWidget>

#include <functional>
#include <memory>

namespace vellis {

// What a note card does; an absent action leaves the card inert for that gesture.
struct NoteCardActions {
    std::function<void()> onTap;
    std::function<void()> onLongPress;
    std::function<void(QPoint windowPosition)> onSecondaryTap;
};

// The row of a note list: the wrapping title, the one-line preview, the pin mark and date at the
// top right, the selected fill, and an optional drag handle standing at the right end. It holds
// no state of its own; its painting is NoteCardPainter's.
class NoteCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLongPressMs = 500;

    NoteCard(const NoteCardContent& content, NoteCardActions actions, QWidget* dragHandle = nullptr,
             QWidget* parent = nullptr, TimerFactory& timers = QtTimerFactory::instance());
    ~NoteCard() override;

    const NoteCardContent& content() const { return _content; }
    QWidget* dragHandle() const { return _dragHandle; }
    // The part of the card that the painter draws, in the card's coordinates.
    QRect cardRect() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QSize handleSize() const;
    int handleWidth() const;
    void placeHandle();
    void endPress();

    NoteCardContent _content;
    NoteCardActions _actions;
    QWidget* _dragHandle;
    TimerFactory& _timers;
    std::unique_ptr<Timer> _longPress;
    bool _pressed = false;
    bool _longPressFired = false;
};

}  // namespace vellis
