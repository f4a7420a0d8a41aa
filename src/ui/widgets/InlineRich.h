#pragma once

#include "core/text/InlineRuns.h"
#include "ui/theme/TextStyle.h"
#include "ui/widgets/SelectableText.h"
#include "ui/widgets/UrlOpener.h"

#include <QColor>
#include <QTextLayout>
#include <QWidget>

#include <memory>
#include <optional>
#include <utility>

namespace vellis {

// A paragraph of note text with its inline marks drawn: bold, italic, inline code and links.
// The text is laid out from its runs as plain characters with formats, never as markup. A link
// shows the pointing hand and, when pressed and released on it, opens through the opener. A
// selection area around it can select its text.
class InlineRich : public QWidget, public SelectableText {
    Q_OBJECT
public:
    InlineRich(const QString& text, const TextStyle& style, const QColor& color,
               std::shared_ptr<UrlOpener> opener = UrlOpener::system(), QWidget* parent = nullptr);

    void setText(const QString& text);
    const QString& text() const { return _text; }
    const QList<StyledRun>& runs() const { return _runs; }

    // A new base style and colour, as when the theme changes.
    void setLook(const TextStyle& style, const QColor& color);

    // Every run struck through in its own colour (a ticked task's label).
    void setStruckThrough(bool struckThrough);

    QString selectableText() const override;
    int offsetAt(const QPointF& point) const override;
    void setSelectedRange(int start, int end) override;

    // The address opened by a tap at the point, if any.
    std::optional<QString> linkAt(const QPointF& point) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // Where a link run lies in the laid-out text.
    struct LinkSpan {
        qsizetype start;
        qsizetype end;
        QString address;
    };

    void rebuild();
    std::unique_ptr<QTextLayout> layoutFor(double width) const;
    double textScale() const;
    double lineSpacing() const;
    const QTextLayout& currentLayout() const;
    const LinkSpan* linkSpanAt(const QPointF& point) const;

    QString _text;
    TextStyle _style;
    QColor _color;
    std::shared_ptr<UrlOpener> _opener;
    QList<StyledRun> _runs;
    QString _laidOutText;
    QList<QTextLayout::FormatRange> _formats;
    QList<LinkSpan> _links;
    mutable std::unique_ptr<QTextLayout> _layout;
    mutable double _layoutWidth = -1;
    mutable std::optional<std::pair<int, int>> _heightForWidth;  // width, height
    std::optional<QString> _pressedLink;
    bool _struckThrough = false;
    TextRange _selection;
};

}  // namespace vellis
