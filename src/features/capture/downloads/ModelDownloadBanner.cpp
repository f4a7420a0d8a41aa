#include "features/capture/downloads/ModelDownloadBanner.h"

#include "base/framework/RunDetached.h"
#include "features/capture/downloads/ModelDownloadController.h"
#include "features/capture/downloads/ModelDownloadPrompts.h"
#include "features/capture/providers/ModelProviders.h"
#include "features/capture/settings/CaptureSettingsController.h"
#include "features/settings/kit/EntryWatch.h"
#include "ui/theme/Theme.h"
#include "ui/theme/VellisIcon.h"
#include "ui/theme/VellisIcons.h"
#include "ui/widgets/BannerProgressBar.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

namespace vellis {
namespace {

constexpr double closeSize = 16;

using Kind = ModelDownloadBannerModel::Kind;
using Bar = ModelDownloadBannerModel::Bar;

}  // namespace

namespace {

std::optional<ModelFileState> known(const AsyncValue<ModelFileState>& value) {
    if (!value.hasValue()) return std::nullopt;
    return *value.valueOrNull();
}

}  // namespace

ModelDownloadBanner::ModelDownloadBanner(ProviderContainer& container, QWidget* parent)
    : QWidget(parent),
      _container(container),
      _watch(new EntryWatch(
          container, [this] { refresh(); }, this)),
      _sweep(banner_bar::makeSweep(this)) {
    connect(&Theme::instance(), &Theme::changed, this, [this] {
        updateGeometry();
        update();
    });
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    refresh();
}

void ModelDownloadBanner::refresh() {
    _controller = _watch->holder(modelDownloadControllerProvider);
    const ModelFilesSnapshot files{known(_watch->async(transcriptModelFileProvider)),
                                   known(_watch->async(languageModelFileProvider))};
    _model = ModelDownloadBannerModel::of(_controller->state(), files);
    setVisible(_model.kind != Kind::hidden);
    if (_model.bar == Bar::indeterminate)
        _sweep->start();
    else
        _sweep->stop();
    updateGeometry();
    update();
}

QSize ModelDownloadBanner::sizeHint() const {
    const VellisSpacing spacing = space(this);
    const double scale = Theme::instance().textScale();
    double height = type(this).ui.lineSpacing(scale) + 2 * spacing.md;
    if (!_model.detail.isEmpty()) height += banner_bar::gap + type(this).ui.lineSpacing(scale);
    if (_model.bar != Bar::none) height += banner_bar::gap + banner_bar::height;
    if (!_model.queuedLine.isEmpty()) height += banner_bar::gap + type(this).mono.lineSpacing(scale);
    return {200, static_cast<int>(std::ceil(height))};
}

QRectF ModelDownloadBanner::contentRect() const {
    const VellisSpacing spacing = space(this);
    return QRectF(rect()).adjusted(spacing.lg, spacing.md, -spacing.lg, -spacing.md);
}

QRectF ModelDownloadBanner::firstRow() const {
    const QRectF content = contentRect();
    return {content.left(), content.top(), content.width(),
            type(this).ui.lineSpacing(Theme::instance().textScale())};
}

QRectF ModelDownloadBanner::actionRect() const {
    if (_model.action.isEmpty()) return {};
    const QFontMetricsF metrics(type(this).uiStrong.font(Theme::instance().textScale()));
    const QRectF row = firstRow();
    const double width = metrics.horizontalAdvance(_model.action);
    return {row.right() - width, row.top(), width, row.height()};
}

QRectF ModelDownloadBanner::closeRect() const {
    if (!_model.showsClose) return {};
    const QRectF row = firstRow();
    return {row.right() - closeSize, row.center().y() - closeSize / 2, closeSize, closeSize};
}

void ModelDownloadBanner::mouseReleaseEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    // A little slack around the small targets.
    if (actionRect().adjusted(-6, -6, 6, 6).contains(at)) {
        runAction();
    } else if (closeRect().adjusted(-6, -6, 6, 6).contains(at)) {
        runDetached(confirmCancelModelDownload(this, _controller));
    }
}

void ModelDownloadBanner::runAction() {
    if (_model.kind == Kind::failed) {
        runDetached(_controller->retry());
        return;
    }
    if (_model.kind != Kind::unusable) return;
    switch (_model.repair) {
        case ModelDownloadJob::transcript:
            runDetached(_controller->downloadTranscriptModels());
            break;
        case ModelDownloadJob::language:
            // The model stays selected whatever happens to its download.
            runDetached(_controller->downloadLanguageModel(
                _container.read(captureSettingsProvider)->state().selectedLlm));
            break;
        case ModelDownloadJob::all:
            runDetached(_controller->download());
            break;
    }
}

void ModelDownloadBanner::paintEvent(QPaintEvent*) {
    if (_model.kind == Kind::hidden) return;
    const VellisColors palette = colors(this);
    const VellisType styles = type(this);
    const VellisSpacing spacing = space(this);
    const double scale = Theme::instance().textScale();

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette.accentSoft);
    painter.drawRoundedRect(QRectF(rect()), spacing.radius, spacing.radius);

    const QRectF content = contentRect();
    const QRectF row = firstRow();
    QRectF textRow = row;
    if (!_model.action.isEmpty()) {
        painter.setFont(styles.uiStrong.font(scale));
        painter.setPen(palette.accent);
        painter.drawText(actionRect(), Qt::AlignRight | Qt::AlignVCenter, _model.action);
        textRow.setRight(actionRect().left() - spacing.sm);
    }
    if (_model.showsClose) {
        const QRectF icon = closeRect();
        painter.drawImage(
            icon, renderVellisIcon(VellisIcons::close(), closeSize, palette.muted, devicePixelRatioF()));
        textRow.setRight(icon.left() - spacing.sm);
    }
    if (!_model.percent.isEmpty()) {
        painter.setFont(styles.mono.font(scale));
        painter.setPen(palette.muted);
        const double width = QFontMetricsF(painter.font()).horizontalAdvance(_model.percent);
        painter.drawText(textRow, Qt::AlignRight | Qt::AlignVCenter, _model.percent);
        textRow.setRight(textRow.right() - width - spacing.sm);
    }
    painter.setFont(styles.ui.font(scale));
    painter.setPen(palette.ink);
    const QString elided =
        QFontMetricsF(painter.font()).elidedText(_model.text, Qt::ElideRight, textRow.width());
    painter.drawText(textRow, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, elided);

    if (!_model.detail.isEmpty()) {
        painter.setPen(palette.muted);
        const QRectF detailRow(content.left(), row.bottom() + banner_bar::gap, content.width(), row.height());
        painter.drawText(
            detailRow, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
            QFontMetricsF(painter.font()).elidedText(_model.detail, Qt::ElideRight, detailRow.width()));
    }
    if (_model.bar == Bar::none) return;
    const QRectF track(content.left(), row.bottom() + banner_bar::gap, content.width(), banner_bar::height);
    banner_bar::paint(painter, track, palette,
                      _model.bar == Bar::determinate ? std::optional<double>(_model.progress) : std::nullopt,
                      *_sweep);

    if (_model.queuedLine.isEmpty()) return;
    painter.setFont(styles.mono.font(scale));
    painter.setPen(palette.muted);
    const QRectF queued(content.left(), track.bottom() + banner_bar::gap, content.width(),
                        styles.mono.lineSpacing(scale));
    painter.drawText(queued, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, _model.queuedLine);
}

}  // namespace vellis
