#include "features/notes/providers/FolderImportBanner.h"

#include "ui/theme/Theme.h"
#include "features/notes/providers/FolderImportController.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace vellis {
namespace {

constexpr double barHeight = 3;
constexpr double barRadius = 2;
constexpr double barGap = 8;
constexpr double sweepFraction = 0.3;  // width of the running segment of an indeterminate bar
constexpr int sweepMs = 1200;

}  // namespace

FolderImportBanner::FolderImportBanner(std::shared_ptr<FolderImportController> controller, QWidget* parent)
    : QWidget(parent), _controller(std::move(controller)), _sweep(new QVariantAnimation(this)) {
    _sweep->setStartValue(0.0);
    _sweep->setEndValue(1.0);
    _sweep->setDuration(sweepMs);
    _sweep->setLoopCount(-1);
    connect(_sweep, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    connect(_controller.get(), &StateNotifier::changed, this, &FolderImportBanner::refresh);
    connect(&Theme::instance(), &Theme::changed, this, [this] {
        updateGeometry();
        update();
    });
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    refresh();
}

void FolderImportBanner::refresh() {
    _model = FolderImportBannerModel::of(_controller->state());
    setVisible(_model.visible);
    if (_model.bar == FolderImportBannerModel::Bar::indeterminate)
        _sweep->start();
    else
        _sweep->stop();
    updateGeometry();
    update();
}

QSize FolderImportBanner::sizeHint() const {
    const VellisSpacing spacing = space(this);
    const double scale = Theme::instance().textScale();
    double height = type(this).ui.lineSpacing(scale) + 2 * spacing.md;
    if (_model.bar != FolderImportBannerModel::Bar::none) height += barGap + barHeight;
    return {200, static_cast<int>(std::ceil(height))};
}

void FolderImportBanner::paintEvent(QPaintEvent*) {
    if (!_model.visible) return;
    const VellisColors palette = colors(this);
    const VellisType styles = type(this);
    const VellisSpacing spacing = space(this);
    const double scale = Theme::instance().textScale();

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette.accentSoft);
    painter.drawRoundedRect(QRectF(rect()), spacing.radius, spacing.radius);

    const QRectF content = QRectF(rect()).adjusted(spacing.lg, spacing.md, -spacing.lg, -spacing.md);
    const QRectF row(content.left(), content.top(), content.width(), styles.ui.lineSpacing(scale));
    QRectF textRow = row;
    if (!_model.percent.isEmpty()) {
        painter.setFont(styles.mono.font(scale));
        painter.setPen(palette.muted);
        const QFontMetricsF metrics(painter.font());
        const double percentWidth = metrics.horizontalAdvance(_model.percent);
        painter.drawText(row, Qt::AlignRight | Qt::AlignVCenter, _model.percent);
        textRow.setRight(row.right() - percentWidth - spacing.sm);
    }
    painter.setFont(styles.ui.font(scale));
    painter.setPen(palette.ink);
    const QString elided =
        QFontMetricsF(painter.font()).elidedText(_model.text, Qt::ElideRight, textRow.width());
    painter.drawText(textRow, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, elided);

    if (_model.bar == FolderImportBannerModel::Bar::none) return;
    const QRectF track(content.left(), row.bottom() + barGap, content.width(), barHeight);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette.hairline);
    painter.drawRoundedRect(track, barRadius, barRadius);
    QRectF fill = track;
    if (_model.bar == FolderImportBannerModel::Bar::determinate) {
        fill.setWidth(track.width() * _model.progress);
    } else {
        const double width = track.width() * sweepFraction;
        const double t = _sweep->currentValue().toDouble();
        fill = QRectF(track.left() - width + (track.width() + width) * t, track.top(), width, barHeight)
                   .intersected(track);
    }
    if (fill.width() <= 0) return;
    painter.setBrush(palette.accent);
    painter.drawRoundedRect(fill, barRadius, barRadius);
}

}  // namespace vellis
