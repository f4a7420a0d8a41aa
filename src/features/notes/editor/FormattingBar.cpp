#include "features/notes/editor/FormattingBar.h"

#include "ui/theme/Theme.h"
#include "ui/theme/VellisIcon.h"
#include "ui/theme/VellisIcons.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace vellis {

namespace {

constexpr int kButton = 40;
constexpr double kIcon = 20;
constexpr int kRowHeight = 48;

// A short upright line between the format buttons and help.
class BarDivider : public QWidget {
public:
    explicit BarDivider(QWidget* parent) : QWidget(parent) { setFixedSize(1, 22); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), Theme::of(this).colors.hairline);
    }
};

}  // namespace

FormatButton::FormatButton(const QString& letter, const QString& icon, int letterStyle, QWidget* parent)
    : QAbstractButton(parent), _icon(icon), _letterStyle(letterStyle) {
    setText(letter);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(kButton, kButton);
}

void FormatButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const VellisTheme theme = Theme::of(this);
    if (isDown()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme.colors.accentSoft);
        painter.drawRoundedRect(rect(), theme.space.sm, theme.space.sm);
    }
    if (!_icon.isEmpty()) {
        const double ratio = devicePixelRatioF();
        const QImage image = renderVellisIcon(_icon, kIcon, theme.colors.ink, ratio);
        const QPointF at((width() - kIcon) / 2, (height() - kIcon) / 2);
        painter.drawImage(QRectF(at, QSizeF(kIcon, kIcon)), image);
        return;
    }
    QFont font = theme.type.uiStrong.withSize(16).font();
    font.setBold(_letterStyle == 1);
    font.setItalic(_letterStyle == 2);
    if (_letterStyle == 2) font.setWeight(QFont::Normal);
    painter.setFont(font);
    painter.setPen(theme.colors.ink);
    painter.drawText(rect(), Qt::AlignCenter, text());
}

FormattingBar::FormattingBar(QWidget* parent) : QWidget(parent), _spacer(new QWidget(this)) {
    setObjectName(QStringLiteral("formatting-bar"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* rowWidget = new QWidget(this);
    rowWidget->setFixedHeight(kRowHeight);
    auto* row = new QHBoxLayout(rowWidget);
    row->setContentsMargins(int(Theme::of(this).space.lg), 0, int(Theme::of(this).space.lg), 0);
    struct Entry {
        QString letter;
        QString icon;
        int letterStyle;
        MarkdownFormat format;
        const char* name;
    };
    const Entry entries[] = {
        {QStringLiteral("B"), {}, 1, MarkdownFormat::bold, "format-bold"},
        {QStringLiteral("I"), {}, 2, MarkdownFormat::italic, "format-italic"},
        {QStringLiteral("H"), {}, 0, MarkdownFormat::heading, "format-heading"},
        {{}, VellisIcons::bulletList(), 0, MarkdownFormat::bullet, "format-bullet"},
        {{}, VellisIcons::quote(), 0, MarkdownFormat::quote, "format-quote"},
    };
    row->addStretch(1);
    for (const Entry& entry : entries) {
        auto* button = new FormatButton(entry.letter, entry.icon, entry.letterStyle, rowWidget);
        button->setObjectName(QLatin1String(entry.name));
        const MarkdownFormat format = entry.format;
        connect(button, &QAbstractButton::clicked, this, [this, format] { emit formatRequested(format); });
        row->addWidget(button);
        row->addStretch(1);
    }
    row->addWidget(new BarDivider(rowWidget));
    row->addStretch(1);
    auto* help = new FormatButton({}, VellisIcons::help(), 0, rowWidget);
    help->setObjectName(QStringLiteral("format-help"));
    connect(help, &QAbstractButton::clicked, this, &FormattingBar::helpRequested);
    row->addWidget(help);
    row->addStretch(1);
    column->addWidget(rowWidget);
    _spacer->setFixedHeight(0);
    column->addWidget(_spacer);
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

void FormattingBar::setBottomSpace(int pixels) {
    _spacer->setFixedHeight(pixels);
}

void FormattingBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const VellisTheme theme = Theme::of(this);
    painter.fillRect(rect(), theme.colors.surface);
    painter.fillRect(QRect(0, 0, width(), 1), theme.colors.hairline);
}

}  // namespace vellis
