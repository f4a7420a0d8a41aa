#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class QAbstractButton;
class QScrollArea;
class QVBoxLayout;

namespace vellis {

class GrainOverlay;
class TopScrollFade;

inline constexpr int kAccountColumnMaxWidth = 440;

// The frame of every account page: a header row (back button and title), then a vertically
// scrolling column of limited width, centred; routed pages lay the film grain over all of it.
class AccountPageFrame : public QWidget {
    Q_OBJECT
public:
    struct Options {
        std::optional<QString> headerTitle;  // none: no header row and no back button
        bool grain = true;                   // false where the host draws its own
        bool topScrollFade = false;          // the column fades in under the header once scrolled
    };

    explicit AccountPageFrame(Options options, QWidget* parent = nullptr);

    // A frame laid edge to edge over the whole of `page`.
    static AccountPageFrame* fill(QWidget* page, Options options);
    // The column of one step of a two-step page, spaced like the frame's own column.
    static QVBoxLayout* stepColumn(QWidget* step);

    // The scrolling column's content, top to bottom.
    QVBoxLayout* column() const { return _column; }
    // Under the scrolling part, in the same column: for what must stay in view.
    QVBoxLayout* footer();
    QAbstractButton* backButton() const { return _back; }
    QScrollArea* scrollArea() const { return _scroll; }

    // The scrolling part takes only the height of its content; the rest stays below, empty.
    void setScrollShrinksToContent(bool shrinks);

signals:
    void backClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAbstractButton* _back = nullptr;
    QScrollArea* _scroll;
    QWidget* _content;
    QVBoxLayout* _column;
    QVBoxLayout* _footer = nullptr;
    QVBoxLayout* _outer;
    GrainOverlay* _grain = nullptr;
};

}  // namespace vellis
