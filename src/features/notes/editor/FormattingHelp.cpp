#include "features/notes/editor/FormattingHelp.h"

#include "features/notes/editor/EditorTexts.h"
#include "ui/theme/Theme.h"
#include "ui/widgets/SideFlyout.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace vellis {

namespace {

constexpr int kSyntaxWidth = 170;

// The syntax in the mono style on one line, cut with an ellipsis, in a small framed box.
class SyntaxBox : public QWidget {
public:
    SyntaxBox(QString syntax, QWidget* parent) : QWidget(parent), _syntax(std::move(syntax)) {
        setObjectName(QStringLiteral("formatting-syntax"));
        setAccessibleName(_syntax);
        setFixedSize(kSyntaxWidth, 28);
    }
    const QString& syntax() const { return _syntax; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const VellisTheme theme = Theme::of(this);
        painter.setPen(QPen(theme.colors.hairline, 1));
        painter.setBrush(theme.colors.paper);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        const QFont font = theme.type.mono.font(Theme::instance().textScale());
        painter.setFont(font);
        painter.setPen(theme.colors.ink);
        const QRect text = rect().adjusted(int(theme.space.sm), 0, -int(theme.space.sm), 0);
        painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                         QFontMetrics(font).elidedText(_syntax, Qt::ElideRight, text.width()));
    }

private:
    QString _syntax;
};

}  // namespace

QWidget* buildFormattingHelp() {
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("formatting-help"));
    const VellisTheme theme = Theme::of(body);
    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(int(theme.space.md));
    grid->setVerticalSpacing(int(theme.space.sm));
    int row = 0;
    for (const editortexts::FormattingRow& entry : editortexts::formattingRows) {
        grid->addWidget(new SyntaxBox(QString::fromUtf8(entry.syntax), body), row, 0);
        auto* meaning = new QLabel(QString::fromUtf8(entry.meaning), body);
        meaning->setObjectName(QStringLiteral("formatting-meaning"));
        meaning->setTextFormat(Qt::PlainText);
        meaning->setWordWrap(true);
        meaning->setFont(theme.type.ui.font(Theme::instance().textScale()));
        QPalette palette = meaning->palette();
        palette.setColor(QPalette::WindowText, theme.colors.muted);
        meaning->setPalette(palette);
        grid->addWidget(meaning, row, 1);
        ++row;
    }
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(row, 1);
    return body;
}

QCoro::Task<> showFormattingHelp(QWidget* context) {
    co_await showSideFlyout(context, &buildFormattingHelp, editortexts::formatting);
}

}  // namespace vellis
