#include "features/settings/kit/DownloadBannerSlot.h"

#include "ui/theme/VellisSpacing.h"

#include <QEvent>
#include <QHBoxLayout>

namespace vellis {

DownloadBannerSlot::DownloadBannerSlot(QWidget* banner, QWidget* parent) : QWidget(parent), _banner(banner) {
    auto* layout = new QHBoxLayout(this);
    const VellisSpacing& space = VellisSpacing::standard();
    layout->setContentsMargins(int(space.lg), int(space.sm), int(space.lg), int(space.sm));
    banner->setParent(this);
    layout->addWidget(banner);
    banner->installEventFilter(this);
    setVisible(!banner->isHidden());
}

bool DownloadBannerSlot::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _banner &&
        (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent))
        setVisible(!_banner->isHidden());
    return QWidget::eventFilter(watched, event);
}

}  // namespace vellis
