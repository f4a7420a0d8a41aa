#include "features/account/pages/AccountPageFrame.h"

#include "features/account/pages/AccountPageTexts.h"
#include "features/account/pages/AccountText.h"
#include "ui/theme/Theme.h"
#include "ui/theme/VellisIcon.h"
#include "ui/theme/VellisIcons.h"
#include "ui/widgets/GrainOverlay.h"
#include "ui/widgets/TopScrollFade.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace vellis {
namespace {

constexpr int kHeaderHeight = 56;
constexpr int kBackButton = 40;
constexpr double kBackIcon = 22;
constexpr double kDisabledOpacity = 0.4;

class HeaderBackButton : public QAbstractButton {
public:
    explicit HeaderBackButton(QWidget* parent) : QAbstractButton(parent) {
        setFixedSize(kBackButton, kBackButton);
        setAccessibleName(accounttexts::back);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setAttribute(Qt::WA_Hover);
        connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const VellisTheme theme = Theme::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (!isEnabled()) painter.setOpacity(kDisabledOpacity);
        if (isEnabled() && (underMouse() || isDown())) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(theme.pressHighlight);
            painter.drawEllipse(QRectF(rect()));
        }
        if (hasFocus() && _keyboardFocus) {
            painter.setPen(QPen(theme.colors.accent, 1.5));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        }
        const QImage icon =
            renderVellisIcon(VellisIcons::back(), kBackIcon, theme.colors.ink, devicePixelRatioF());
        painter.drawImage(QRectF((width() - kBackIcon) / 2, (height() - kBackIcon) / 2, kBackIcon, kBackIcon),
                          icon);
    }
    // Only focus reached from the keyboard shows; a window that opens does not ring its back button.
    void focusInEvent(QFocusEvent* event) override {
        _keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
        QAbstractButton::focusInEvent(event);
    }

private:
    bool _keyboardFocus = false;
};

// A scroll area that asks for the height of its content at its current width, so that a layout
// can give it no more than that and let it scroll only when the window is shorter.
class FittingScrollArea : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    bool fitting = false;

    QSize sizeHint() const override {
        const QSize base = QScrollArea::sizeHint();
        if (!fitting || !widget()) return base;
        const int width = viewport()->width() > 0 ? viewport()->width() : base.width();
        QLayout* layout = widget()->layout();
        const int height = layout && layout->hasHeightForWidth() ? layout->totalHeightForWidth(width)
                                                                 : widget()->sizeHint().height();
        return {base.width(), height + 2 * frameWidth()};
    }
};

// Holds one column of at most the given width in the middle of whatever width it gets.
QWidget* centredColumn(QWidget* parent, QVBoxLayout*& column, int topMargin, int bottomMargin) {
    auto* holder = new QWidget(parent);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    auto* inner = new QWidget(holder);
    inner->setMaximumWidth(kAccountColumnMaxWidth);
    inner->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    row->addStretch(0);
    row->addWidget(inner, 1);
    row->addStretch(0);
    column = new QVBoxLayout(inner);
    const int side = int(VellisSpacing::standard().xl);
    column->setContentsMargins(side, topMargin, side, bottomMargin);
    column->setSpacing(int(VellisSpacing::standard().lg));
    return holder;
}

}  // namespace

AccountPageFrame::AccountPageFrame(Options options, QWidget* parent) : QWidget(parent) {
    _outer = new QVBoxLayout(this);
    _outer->setContentsMargins(0, 0, 0, 0);
    _outer->setSpacing(0);
    const VellisSpacing& space = VellisSpacing::standard();

    if (options.headerTitle) {
        auto* header = new QWidget(this);
        header->setFixedHeight(kHeaderHeight);
        auto* row = new QHBoxLayout(header);
        row->setContentsMargins(int(space.sm), 0, int(space.lg), 0);
        row->setSpacing(int(space.xs));
        _back = new HeaderBackButton(header);
        connect(_back, &QAbstractButton::clicked, this, &AccountPageFrame::backClicked);
        row->addWidget(_back);
        auto* title = new AccountText(
            *options.headerTitle, [](const VellisTheme& theme) { return theme.type.title; },
            [](const VellisTheme& theme) { return theme.colors.ink; }, header);
        title->setObjectName(QStringLiteral("account-header-title"));
        row->addWidget(title, 1, Qt::AlignVCenter);
        _outer->addWidget(header);
    }

    _scroll = new FittingScrollArea(this);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->viewport()->setAutoFillBackground(false);
    _content = centredColumn(nullptr, _column, int(space.xl), int(space.xl));
    _content->setAutoFillBackground(false);
    _scroll->setWidget(_content);
    _content->installEventFilter(this);
    if (options.topScrollFade) {
        auto* fade = new TopScrollFade(Theme::of(this).colors.paper, _scroll, this);
        connect(&Theme::instance(), &Theme::changed, fade,
                [fade] { fade->setColor(Theme::of(fade).colors.paper); });
        _outer->addWidget(fade, 1);
    } else {
        _outer->addWidget(_scroll, 1);
    }
    if (options.grain) _grain = new GrainOverlay(this);
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

AccountPageFrame* AccountPageFrame::fill(QWidget* page, Options options) {
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* frame = new AccountPageFrame(std::move(options), page);
    outer->addWidget(frame);
    return frame;
}

QVBoxLayout* AccountPageFrame::stepColumn(QWidget* step) {
    auto* column = new QVBoxLayout(step);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(int(VellisSpacing::standard().lg));
    return column;
}

QVBoxLayout* AccountPageFrame::footer() {
    if (!_footer) {
        auto* holder = centredColumn(this, _footer, 0, int(VellisSpacing::standard().xl));
        _outer->addWidget(holder);
        if (_grain) _grain->raise();
    }
    return _footer;
}

void AccountPageFrame::setScrollShrinksToContent(bool shrinks) {
    static_cast<FittingScrollArea*>(_scroll)->fitting = shrinks;
    _scroll->setSizePolicy(QSizePolicy::Preferred, shrinks ? QSizePolicy::Preferred : QSizePolicy::Expanding);
    QWidget* scrolling =
        _scroll->parentWidget() == this ? static_cast<QWidget*>(_scroll) : _scroll->parentWidget();
    _outer->setStretchFactor(scrolling, shrinks ? 0 : 1);
    // Whatever stands below takes the space the column leaves.
    if (shrinks) _outer->addStretch(1);
    _scroll->updateGeometry();
}

bool AccountPageFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _content && event->type() == QEvent::LayoutRequest) _scroll->updateGeometry();
    return QWidget::eventFilter(watched, event);
}

void AccountPageFrame::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _scroll->updateGeometry();
    if (_grain) _grain->raise();
}

void AccountPageFrame::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), Theme::of(this).colors.paper);
}

}  // namespace vellis
