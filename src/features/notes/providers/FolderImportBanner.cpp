#include "features/notes/providers/FolderImportBanner.h"

#include "features/notes/providers/FolderImportController.h"
#include "ui/theme/Theme.h"
#include "ui/widgets/BannerProgressBar.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace vellis {

FolderImportBanner::FolderImportBanner(std::shared_ptr<FolderImportController> controller, QWidget* parent)
    : QWidget(parent), _controller(std::move(controller)), _sweep(banner_bar::makeSweep(this)) {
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
    if (_model.bar != FolderImportBannerModel::Bar::none) height += banner_bar::gap + banner_bar::height;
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
    const QRectF track(content.left(), row.bottom() + banner_bar::gap, content.width(), banner_bar::height);
    banner_bar::paint(painter, track, palette,
                      _model.bar == FolderImportBannerModel::Bar::determinate
                          ? std::optional<double>(_model.progress)
                          : std::nullopt,
                      *_sweep);
}

}  // namespace vellis
