#include "features/notes/history/VersionRestoreBar.h"

#include "base/framework/RunDetached.h"
#include "features/notes/history/HistoryTexts.h"
#include "ui/theme/Theme.h"
#include "ui/theme/VellisIcon.h"
#include "ui/theme/VellisIcons.h"
#include "ui/widgets/Dialogs.h"
#include "ui/widgets/SideFlyout.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>

#include <cmath>

namespace vellis {

namespace {

constexpr double kIconSize = 18;

class RestoreButton : public QAbstractButton {
public:
    explicit RestoreButton(QWidget* parent) : QAbstractButton(parent) {
        setText(QString::fromUtf8(historytexts::restoreThisVersion));
        setAccessibleName(text());
        setObjectName(QStringLiteral("restore-version"));
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(&Theme::instance(), &Theme::changed, this, [this] {
            updateGeometry();
            update();
        });
    }

    QSize sizeHint() const override {
        const VellisTheme theme = Theme::of(this);
        const double scale = Theme::instance().textScale();
        const double height =
            std::max(kIconSize, theme.type.uiStrong.lineSpacing(scale)) + 2 * theme.space.md;
        return {200, int(std::ceil(height))};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const VellisTheme theme = Theme::of(this);
        const double scale = Theme::instance().textScale();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme.colors.accent);
        painter.drawRoundedRect(QRectF(rect()), theme.space.radius, theme.space.radius);
        if (isDown()) {
            painter.setBrush(withAlpha(theme.colors.paper, 0.12));
            painter.drawRoundedRect(QRectF(rect()), theme.space.radius, theme.space.radius);
        }
        const QFont font = theme.type.uiStrong.font(scale);
        const double gap = theme.space.sm;
        const double contentWidth = kIconSize + gap + QFontMetricsF(font).horizontalAdvance(text());
        double x = std::max(0.0, (width() - contentWidth) / 2);
        painter.drawImage(
            QRectF(x, (height() - kIconSize) / 2, kIconSize, kIconSize),
            renderVellisIcon(VellisIcons::restore(), kIconSize, theme.colors.paper, devicePixelRatioF()));
        x += kIconSize + gap;
        painter.setFont(font);
        painter.setPen(theme.colors.paper);
        painter.drawText(QRectF(x, 0, width() - x, height()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
    }
};

}  // namespace

VersionRestoreBar::VersionRestoreBar(QWidget* parent) : QWidget(parent), _button(new RestoreButton(this)) {
    const VellisTheme theme = Theme::of(this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(int(theme.space.lg), int(theme.space.md), int(theme.space.lg),
                            int(theme.space.lg));
    row->addWidget(_button);
    connect(_button, &QAbstractButton::clicked, this, &VersionRestoreBar::askAndRestore);
}

void VersionRestoreBar::askAndRestore() {
    runDetached([](QPointer<VersionRestoreBar> self) -> QCoro::Task<> {
        const std::optional<bool> answer =
            co_await showConfirmDialog(self, QString::fromUtf8(historytexts::restoreTitle),
                                       QString::fromUtf8(historytexts::restoreMessage),
                                       QString::fromUtf8(historytexts::restore), kittexts::cancel, false);
        if (answer != true || !self) co_return;
        if (SideFlyoutPanel* panel = SideFlyoutPanel::of(self)) panel->close(true);
    }(QPointer<VersionRestoreBar>(this)));
}

void VersionRestoreBar::paintEvent(QPaintEvent*) {
    const VellisTheme theme = Theme::of(this);
    QPainter painter(this);
    painter.fillRect(rect(), theme.colors.surface);
    painter.fillRect(QRectF(0, 0, width(), 1), theme.colors.hairline);
}

}  // namespace vellis
