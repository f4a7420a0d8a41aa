/*
 * Shows a panel that slides in from the right edge of the window over a dimming barrier, and
 * returns the value it closes with. One shared progress number drives everything: the animation
 * writes it, the barrier's alpha follows it, and the overlay's placer turns it into the panel's
 * position. The panel never closes itself; it emits closeRequested, the overlay finishes with that
 * value, and the exit transition runs the same animation back from wherever it stands.
 */
#include "ui/widgets/SideFlyout.h"

#include "ui/theme/Theme.h"
#include "ui/theme/VellisIcon.h"
#include "ui/theme/VellisIcons.h"
#include "ui/widgets/ModalOverlay.h"
#include "ui/widgets/SoftShadow.h"
#include "ui/widgets/VellisHost.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace vellis {

namespace {

constexpr double kShadowAlpha = 0.45;
constexpr double kShadowBlur = 44;
constexpr double kShadowCast = 12;
constexpr double kCloseIconSize = 18;
constexpr int kCloseAreaRadius = 20;

class CloseButton : public QAbstractButton {
public:
    explicit CloseButton(QWidget* parent) : QAbstractButton(parent) {
        // The click area is 40 by 40, larger than the icon, which is centred in it at (40 - 18) /
        // 2 = 11.
        setFixedSize(2 * kCloseAreaRadius, 2 * kCloseAreaRadius);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        setObjectName(QStringLiteral("side-flyout-close"));
        setAccessibleName(QStringLiteral("Close"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const VellisTheme theme = Theme::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (underMouse() || isDown()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(theme.pressHighlight);
            painter.drawEllipse(rect());
        }
        const QPointF corner((width() - kCloseIconSize) / 2, (height() - kCloseIconSize) / 2);
        painter.drawImage(corner, renderVellisIcon(VellisIcons::close(), kCloseIconSize, theme.colors.muted,
                                                   devicePixelRatioF()));
    }
};

}  // namespace

int sideFlyoutWidth(int windowWidth) {
    // Narrow windows leave kSideFlyoutWindowGap free beside the panel; a window smaller than the
    // gap gives 0, not a negative width.
    return qMax(0, qMin(kSideFlyoutMaxWidth, windowWidth - kSideFlyoutWindowGap));
}

SideFlyoutPanel::SideFlyoutPanel(const QString& title, QWidget* body, const QList<QWidget*>& actions,
                                 QWidget* footer, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("side-flyout-panel"));
    const VellisTheme theme = Theme::of(parent);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout();
    header->setContentsMargins(int(theme.space.sm), int(theme.space.sm), int(theme.space.lg),
                               int(theme.space.sm));
    header->setSpacing(int(theme.space.sm));
    auto* closeButton = new CloseButton(this);
    // This is the panel's own close(), which asks for closing through a signal; it does not call
    // QWidget::close().
    connect(closeButton, &QAbstractButton::clicked, this, [this] { close(); });
    header->addWidget(closeButton);
    _title = new QLabel(title, this);
    // Titles are shown literally, even when they contain something that looks like markup.
    _title->setTextFormat(Qt::PlainText);
    _title->setObjectName(QStringLiteral("side-flyout-title"));
    header->addWidget(_title, 1);
    // Adding a widget to the layout makes the panel its parent, so actions, body and footer are
    // deleted together with the panel.
    for (QWidget* action : actions) header->addWidget(action);
    column->addLayout(header);
    // The stretch gives the body the height that header and footer leave over.
    if (body) column->addWidget(body, 1);
    if (footer) column->addWidget(footer);
    applyTheme();
    connect(&Theme::instance(), &Theme::changed, this, &SideFlyoutPanel::applyTheme);
}

SideFlyoutPanel* SideFlyoutPanel::of(QWidget* inside) {
    // The search starts with `inside` itself, so a panel finds itself; a null pointer or a widget
    // outside a flyout gives null.
    for (QWidget* w = inside; w; w = w->parentWidget())
        if (auto* panel = qobject_cast<SideFlyoutPanel*>(w)) return panel;
    return nullptr;
}

void SideFlyoutPanel::close(const QVariant& value) {
    emit closeRequested(value);
}

void SideFlyoutPanel::applyTheme() {
    const VellisTheme theme = Theme::of(this);
    _title->setFont(theme.type.label.font(Theme::instance().textScale()));
    QPalette palette = _title->palette();
    palette.setColor(QPalette::WindowText, theme.colors.muted);
    _title->setPalette(palette);
    update();
}

void SideFlyoutPanel::paintEvent(QPaintEvent*) {
    const VellisTheme theme = Theme::of(this);
    QPainter painter(this);
    painter.fillRect(rect(), theme.colors.surface);
}

void SideFlyoutPanel::mousePressEvent(QMouseEvent* event) {
    // Accepting the press keeps clicks on empty parts of the panel from reaching the overlay
    // below, where they could count as clicks on the barrier.
    event->accept();
}

namespace {

// The shadow the panel casts to its left, drawn by the overlay beneath the panel.
class FlyoutShadow : public QWidget {
public:
    explicit FlyoutShadow(QWidget* parent) : QWidget(parent) {
        // This widget covers the whole window; without the attribute it would catch the clicks
        // meant for the barrier.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // In this widget's coordinates. They match the overlay's because the placer puts the widget at
    // (0, 0), so the panel's rectangle can be used unchanged.
    QRect panelRect;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        paintSoftShadow(painter, QRectF(panelRect), 0, withAlpha(Qt::black, kShadowAlpha), kShadowBlur,
                        QPointF(-kShadowCast, 0));
    }
};

}  // namespace

QCoro::Task<std::optional<QVariant>> showSideFlyout(QWidget* context, std::function<QWidget*()> bodyBuilder,
                                                    QString title, std::function<QList<QWidget*>()> actions,
                                                    std::function<QWidget*()> footer) {
    QWidget* window = VellisHost::windowFor(context);
    // Returns before the builders run, so no widgets are created that would have no parent to
    // delete them. The caller gets the same empty result as when the flyout closes without a
    // value.
    if (!window) co_return std::nullopt;
    const VellisMotion motion = Theme::of(window).motion;
    auto* overlay = new ModalOverlay(window, withAlpha(Qt::black, 0), true);
    auto* shadow = new FlyoutShadow(overlay);
    QWidget* body = bodyBuilder ? bodyBuilder() : nullptr;
    const QList<QWidget*> headerActions = actions ? actions() : QList<QWidget*>{};
    QWidget* footerView = footer ? footer() : nullptr;
    auto* panel = new SideFlyoutPanel(title, body, headerActions, footerView, overlay);

    // progress 0: one window width to the right; 1: in place.
    auto* slide = new QVariantAnimation(overlay);
    slide->setDuration(motion.durationMs);
    slide->setEasingCurve(motion.curve());
    // Shared ownership because the placer, the animation handler and the exit transition all hold
    // it after this block of setup is over.
    auto progress = std::make_shared<double>(0.0);
    overlay->setContent(panel, [progress, shadow](QSize windowSize, QWidget*) {
        const int width = sideFlyoutWidth(windowSize.width());
        const int offset = int((1.0 - *progress) * windowSize.width());
        // In a window of 1000 with a panel of 400, progress 0.75 gives an offset of 250 and x =
        // 1000 - 400 + 250 = 850; at 1 the panel stands at 600.
        const QRect placed(windowSize.width() - width + offset, 0, width, windowSize.height());
        shadow->setGeometry(QRect(QPoint(0, 0), windowSize));
        shadow->panelRect = placed;
        shadow->update();
        return placed;
    });
    QPointer<ModalOverlay> guard(overlay);
    QObject::connect(slide, &QVariantAnimation::valueChanged, overlay,
                     [guard, progress](const QVariant& value) {
                         *progress = value.toDouble();
                         if (!guard) return;
                         guard->setBarrierColor(withAlpha(Qt::black, kDimBarrierAlpha * *progress));
                         guard->relayout();
                     });
    overlay->setExitTransition([slide, progress](std::function<void()> done) {
        // Closing may interrupt the opening run. Stopping and starting from the current progress,
        // say 0.6, lets the panel turn round without a jump.
        slide->stop();
        slide->setStartValue(*progress);
        slide->setEndValue(0.0);
        // Connected only when closing, so the end of the opening run cannot call `done`.
        QObject::connect(slide, &QVariantAnimation::finished, slide, [done] { done(); });
        slide->start();
    });
    QObject::connect(panel, &SideFlyoutPanel::closeRequested, overlay,
                     [overlay](const QVariant& value) { overlay->finish(value); });
    // Puts the shadow at the bottom of the overlay's children, beneath the panel.
    shadow->lower();
    // Progress is still 0 here, so the overlay opens with a clear barrier and the panel beyond the
    // right edge; only then does the animation start.
    overlay->open();
    slide->setStartValue(0.0);
    slide->setEndValue(1.0);
    slide->start();

    // The result arrives before the exit transition has ended, so the caller may go on while the
    // panel is still sliding out.
    const QVariant result = co_await overlay->result();
    if (!result.isValid()) co_return std::nullopt;
    co_return result;
}

}  // namespace vellis
