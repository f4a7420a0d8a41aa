#pragma once

#include "ui/widgets/dropcap/DropCapLayout.h"

#include <QTextLayout>
#include <QWidget>

#include <memory>
#include <optional>

namespace vellis {

// A paragraph that opens with a drop cap: the first character two lines high, the first two
// lines beside it and the rest below at full width. Too short a paragraph, or too narrow a
// column, is set as ordinary text. It measures again only when its width, text or the text
// scale changes, never on a paint.
class DropCapText : public QWidget {
    Q_OBJECT
public:
    DropCapText(const QString& text, const TextStyle& style, const QColor& color, QWidget* parent = nullptr);
    // The rich form: the text is the span texts joined; link spans carry their tap handlers.
    static DropCapText* rich(const TextStyle& style, const QColor& color, QList<DropCapSpan> spans,
                             QWidget* parent = nullptr);

    QString text() const { return _paragraph.text(); }
    QColor color() const { return _paragraph.color; }
    // A new paragraph style and colour, as the theme changes; the spans of the rich form keep theirs.
    virtual void setLook(const TextStyle& style, const QColor& color);
    // The measurement for the current width.
    const DropCapGeometry& geometryNow() const;
    // Whether a tap at the point would run a link's handler.
    bool reactsAt(const QPointF& point) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    explicit DropCapText(DropCapParagraph paragraph, QWidget* parent = nullptr);
    void setParagraph(DropCapParagraph paragraph);

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // One run of text as drawn: the beside or below text, or the whole paragraph without a cap.
    struct Piece {
        QPointF origin;
        std::shared_ptr<QTextLayout> layout;
        QList<DropCapSpan> spans;
        double lineSpacing = 0;
    };
    struct Arrangement {
        int width = -1;
        DropCapGeometry geometry;
        std::shared_ptr<QTextLayout> cap;
        QList<Piece> pieces;
        int height = 0;
    };
    struct SpanAt {
        int piece;
        int span;
    };

    Arrangement arrange(int width) const;
    const Arrangement& current() const;
    void invalidate();
    std::optional<SpanAt> reactingSpanAt(const QPointF& point) const;
    double textScale() const;

    DropCapParagraph _paragraph;
    mutable std::optional<Arrangement> _arranged;
    mutable std::optional<std::pair<int, int>> _lastHeightForWidth;
    std::optional<SpanAt> _pressed;
};

}  // namespace vellis
