#include "features/capture/view/CaptureStatsFlyout.h"

#include "features/capture/CaptureTexts.h"
#include "features/capture/view/CaptureStatsRows.h"
#include "ui/theme/Theme.h"
#include "ui/theme/VellisIcon.h"
#include "ui/theme/VellisIcons.h"
#include "ui/widgets/PlainTextBlock.h"
#include "ui/widgets/SideFlyout.h"
#include "ui/widgets/VellisHost.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace vellis {

namespace {

constexpr double kCopyIconSize = 16;
constexpr double kCopyGap = 6;
constexpr double kCopyReach = 24;  // the button reacts in a circle of this radius
constexpr double kRowGap = 16;
constexpr double kIndent = 16;
constexpr double kSectionLetterSpacing = 0.4;
constexpr double kChunkLineHeight = 1.6;
constexpr double kIndentedLabelShrink = 1.5;

// A small section heading: the name in upper case, muted.
class SectionHeading : public QWidget {
public:
    SectionHeading(const QString& name, QWidget* parent) : QWidget(parent), _text(name.toUpper()) {
        setObjectName(QStringLiteral("capture-stats-section"));
        setAccessibleName(_text);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override {
        const VellisSpacing space = VellisSpacing::standard();
        return {0, int(std::ceil(style().lineSpacing(Theme::instance().textScale()) + space.lg + space.xs))};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const VellisTheme theme = Theme::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        QFont font = style().font(Theme::instance().textScale());
        painter.setFont(font);
        painter.setPen(theme.colors.muted);
        const QFontMetricsF metrics(font);
        painter.drawText(QPointF(0, height() - theme.space.xs - metrics.descent()), _text);
    }

private:
    static TextStyle style() {
        TextStyle label = VellisType::standard().label;
        label.letterSpacing = kSectionLetterSpacing;
        return label;
    }
    QString _text;
};

// A label taking the free width and a value on the right, on one baseline.
class StatsRowView : public QWidget {
public:
    StatsRowView(const QString& label, const QString& value, bool indented, QWidget* parent)
        : QWidget(parent), _label(label), _value(value), _indented(indented) {
        setObjectName(QStringLiteral("capture-stats-row"));
        setAccessibleName(label + QStringLiteral(": ") + value);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override {
        return {0, int(std::ceil(valueStyle().lineSpacing(Theme::instance().textScale())))};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const VellisTheme theme = Theme::of(this);
        const double scale = Theme::instance().textScale();
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        const QFont valueFont = valueStyle().font(scale);
        const QFont labelFont = labelStyle().font(scale);
        const QFontMetricsF valueMetrics(valueFont);
        const QFontMetricsF labelMetrics(labelFont);
        const double baseline = (height() - valueMetrics.height()) / 2 + valueMetrics.ascent();
        const double valueWidth = std::min(valueMetrics.horizontalAdvance(_value), double(width()) / 2);
        const double left = _indented ? kIndent : 0;
        const double labelWidth = std::max(0.0, width() - valueWidth - kRowGap - left);
        painter.setFont(labelFont);
        painter.setPen(_indented ? theme.colors.muted : theme.colors.ink);
        painter.drawText(QPointF(left, baseline),
                         labelMetrics.elidedText(_label, Qt::ElideRight, labelWidth));
        painter.setFont(valueFont);
        painter.setPen(theme.colors.ink);
        const QString value = valueMetrics.elidedText(_value, Qt::ElideRight, valueWidth + 1);
        painter.drawText(QPointF(width() - valueMetrics.horizontalAdvance(value), baseline), value);
    }

private:
    static TextStyle valueStyle() { return VellisType::standard().ui; }
    TextStyle labelStyle() const {
        const TextStyle ui = VellisType::standard().ui;
        return _indented ? ui.withSize(ui.size - kIndentedLabelShrink) : ui;
    }
    QString _label;
    QString _value;
    bool _indented;
};

}  // namespace

StatsCopyButton::StatsCopyButton(CaptureStats stats, TimerFactory& timers, QWidget* parent)
    : QAbstractButton(parent), _stats(std::move(stats)), _timers(timers) {
    setObjectName(QStringLiteral("capture-stats-copy"));
    setAccessibleName(capturetexts::statsCopy);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setFixedHeight(int(2 * kCopyReach));
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

StatsCopyButton::~StatsCopyButton() = default;

QString StatsCopyButton::label() const {
    return isConfirming() ? capturetexts::statsCopied + _copiedFormat : capturetexts::statsCopy;
}

QSize StatsCopyButton::sizeHint() const {
    const QFontMetricsF metrics(Theme::of(this).type.uiStrong.font(Theme::instance().textScale()));
    const double text = metrics.horizontalAdvance(label());
    return {int(std::ceil(kCopyIconSize + kCopyGap + text + 2 * VellisSpacing::standard().md)),
            int(2 * kCopyReach)};
}

void StatsCopyButton::copy(const QString& format, const QString& text) {
    QGuiApplication::clipboard()->setText(text);
    _copiedFormat = format;
    // Owned by the button: gone with it, so a closed flyout is never touched.
    _reset = _timers.singleShot(confirmMs, [this] {
        _copiedFormat.clear();
        updateGeometry();
        update();
    });
    updateGeometry();
    update();
}

void StatsCopyButton::mousePressEvent(QMouseEvent* event) {
    QAbstractButton::mousePressEvent(event);
    if (event->button() != Qt::LeftButton) return;
    _longPressed = false;
    _longPress = _timers.singleShot(longPressMs, [this] {
        _longPressed = true;
        copy(capturetexts::statsJson, _stats.toJsonString());
    });
}

void StatsCopyButton::mouseReleaseEvent(QMouseEvent* event) {
    _longPress.reset();
    const bool tapped =
        event->button() == Qt::LeftButton && !_longPressed && rect().contains(event->position().toPoint());
    QAbstractButton::mouseReleaseEvent(event);
    if (tapped) copy(capturetexts::statsMarkdown, _stats.toMarkdown());
    _longPressed = false;
}

void StatsCopyButton::paintEvent(QPaintEvent*) {
    const VellisTheme theme = Theme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (underMouse() || isDown()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme.pressHighlight);
        painter.drawRoundedRect(QRectF(rect()), kCopyReach, kCopyReach);
    }
    const double left = theme.space.md;
    const QString icon = isConfirming() ? VellisIcons::check() : VellisIcons::copy();
    painter.drawImage(QPointF(left, (height() - kCopyIconSize) / 2),
                      renderVellisIcon(icon, kCopyIconSize, theme.colors.muted, devicePixelRatioF()));
    const QFont font = theme.type.uiStrong.font(Theme::instance().textScale());
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(theme.colors.muted);
    painter.drawText(
        QPointF(left + kCopyIconSize + kCopyGap, (height() - metrics.height()) / 2 + metrics.ascent()),
        label());
}

QWidget* buildCaptureStatsBody(const CaptureStats& stats) {
    const VellisTheme theme = Theme::instance().current();
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("capture-stats-body"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(int(theme.space.xl), 0, int(theme.space.xl), int(theme.space.xl));
    column->setSpacing(int(theme.space.xs));
    for (const StatsRow& row : captureStatsRows(stats)) {
        switch (row.kind) {
            case StatsRow::Kind::section:
                column->addWidget(new SectionHeading(row.label, content));
                break;
            case StatsRow::Kind::row:
                column->addWidget(new StatsRowView(row.label, row.value, row.indented, content));
                break;
            case StatsRow::Kind::chunkTimes: {
                auto* line =
                    new PlainTextBlock(row.value, theme.type.bodySmall.withLineHeight(kChunkLineHeight),
                                       theme.colors.muted, content);
                line->setObjectName(QStringLiteral("capture-stats-chunks"));
                QObject::connect(&Theme::instance(), &Theme::changed, line,
                                 [line] { line->setColor(Theme::of(line).colors.muted); });
                column->addWidget(line);
                break;
            }
        }
    }
    column->addStretch(1);
    scroll->setWidget(content);
    // Drawn on the panel's surface: the scroll area would otherwise fill with the window colour.
    content->setAutoFillBackground(false);
    return scroll;
}

QCoro::Task<> showCaptureStats(QWidget* context, CaptureStats stats) {
    TimerFactory& timers = VellisHost::timers();
    co_await showSideFlyout(
        context, [stats] { return buildCaptureStatsBody(stats); }, capturetexts::statsTitle,
        [stats, &timers] { return QList<QWidget*>{new StatsCopyButton(stats, timers)}; });
}

}  // namespace vellis
