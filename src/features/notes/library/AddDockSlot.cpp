#include "features/notes/library/AddDockSlot.h"

#include "core/framework/ProviderContainer.h"
#include "standins/FrameStandIns.h"
#include "ui/theme/Theme.h"
#include "ui/theme/VellisIcon.h"
#include "ui/theme/VellisIcons.h"

#include <QAbstractButton>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>

namespace vellis {

namespace {

constexpr int kStripHeight = 118;
constexpr int kCircle = 56;
constexpr double kPlusSize = 24;

// The accent "+" circle.
class PlusButton : public QAbstractButton {
public:
    explicit PlusButton(QWidget* parent) : QAbstractButton(parent) {
        setFixedSize(kCircle, kCircle);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setAccessibleName(QStringLiteral("Add"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const VellisTheme theme = Theme::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme.colors.accent);
        painter.drawEllipse(QRectF(rect()));
        const QPointF center = QRectF(rect()).center();
        painter.drawImage(
            QRectF(center.x() - kPlusSize / 2, center.y() - kPlusSize / 2, kPlusSize, kPlusSize),
            renderVellisIcon(VellisIcons::plus(), kPlusSize, theme.colors.paper, devicePixelRatioF()));
    }
};

// The strip fading into the page colour, which lets every click through to the list; the circle
// is a sibling laid over its foot (a child would let the clicks through too).
class PlusDock : public QWidget {
public:
    PlusDock(QWidget* page, std::function<void()> onTap) : QWidget(page), _button(new PlusButton(page)) {
        setFixedHeight(kStripHeight);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        QObject::connect(_button, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] { onTap(); });
    }
    ~PlusDock() override { delete _button; }

    QAbstractButton* button() const { return _button; }

protected:
    bool event(QEvent* event) override {
        // Raising the strip must not bury the circle.
        if (event->type() == QEvent::ZOrderChange && _button) _button->raise();
        return QWidget::event(event);
    }
    void paintEvent(QPaintEvent*) override {
        const VellisTheme theme = Theme::of(this);
        QPainter painter(this);
        QLinearGradient fade(0, 0, 0, height());
        QColor clear = theme.colors.paper;
        clear.setAlpha(0);
        fade.setColorAt(0, clear);
        fade.setColorAt(0.6, theme.colors.paper);
        fade.setColorAt(1, theme.colors.paper);
        painter.fillRect(rect(), fade);
    }
    void moveEvent(QMoveEvent* event) override {
        place();
        QWidget::moveEvent(event);
    }
    void resizeEvent(QResizeEvent* event) override {
        place();
        QWidget::resizeEvent(event);
    }
    void showEvent(QShowEvent* event) override {
        _button->show();
        place();
        QWidget::showEvent(event);
    }
    void hideEvent(QHideEvent* event) override {
        _button->hide();
        QWidget::hideEvent(event);
    }

private:
    void place() {
        const QRect strip = geometry();
        _button->move(strip.center().x() - kCircle / 2,
                      strip.bottom() + 1 - kCircle - int(VellisSpacing::standard().lg));
        _button->raise();
    }

    QPointer<QAbstractButton> _button;
};

}  // namespace

QWidget* makeAddDock(QWidget* page, ProviderContainer& container, AddDockRequest) {
    ProviderContainer* owner = &container;
    const QPointer<QWidget> context(page);
    return new PlusDock(page, [owner, context] {
        if (context) owner->read(addSheetProvider)->show(context);
    });
}

}  // namespace vellis
