#include "features/notes/library/SyncBanner.h"

#include "core/sync/controller/SyncController.h"
#include "features/notes/library/LibraryTexts.h"
#include "ui/theme/Theme.h"
#include "ui/widgets/Spinner.h"

#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

namespace vellis {

namespace {
constexpr int kSpinner = 14;
}

SyncBanner::SyncBanner(std::shared_ptr<SyncController> sync, QWidget* parent)
    : QWidget(parent),
      _sync(std::move(sync)),
      _resize(new QVariantAnimation(this)),
      _spinner(new Spinner(kSpinner, 2, this)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    _resize->setDuration(kResizeMs);
    _resize->setEasingCurve(QEasingCurve::OutCubic);
    connect(_resize, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        _openness = value.toDouble();
        setFixedHeight(int(std::round(fullHeight() * _openness)));
        _spinner->setVisible(_openness > 0);
        update();
    });
    connect(_sync.get(), &StateNotifier::changed, this, &SyncBanner::follow);
    setFixedHeight(0);
    _spinner->hide();
    follow();
}

int SyncBanner::fullHeight() const {
    const VellisTheme theme = Theme::of(this);
    return int(std::ceil(theme.type.ui.lineSpacing(Theme::instance().textScale()) + 2 * theme.space.md +
                         theme.space.sm));
}

QSize SyncBanner::sizeHint() const {
    return {0, int(std::round(fullHeight() * _openness))};
}

void SyncBanner::follow() {
    const SyncStatus& status = _sync->state();
    const bool showing = status.phase == SyncPhase::syncing && status.initial;
    if (showing == _showing) return;
    _showing = showing;
    _resize->stop();
    _resize->setStartValue(_openness);
    _resize->setEndValue(showing ? 1.0 : 0.0);
    _resize->start();
}

void SyncBanner::paintEvent(QPaintEvent*) {
    if (height() == 0) return;
    const VellisTheme theme = Theme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRect(rect());
    const QRectF box(theme.space.lg, 0, width() - 2 * theme.space.lg, fullHeight() - theme.space.sm);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme.colors.accentSoft);
    painter.drawRoundedRect(box, theme.space.radius, theme.space.radius);
    _spinner->move(int(box.left() + theme.space.md), int(box.center().y() - kSpinner / 2.0));
    painter.setFont(theme.type.ui.font(Theme::instance().textScale()));
    painter.setPen(theme.colors.ink);
    painter.drawText(box.adjusted(theme.space.md + kSpinner + theme.space.sm, 0, -theme.space.md, 0),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     QString::fromUtf8(librarytexts::syncing));
}

}  // namespace vellis
