#include "features/notes/add/AddDock.h"

#include "ui/theme/Theme.h"
#include "ui/theme/VellisIcon.h"
#include "ui/theme/VellisIcons.h"

#include <QLinearGradient>
#include <QPainter>

namespace vellis {

namespace {

constexpr double kPlusIcon = 24;
constexpr int kFootGap = 24;

class PlusCircle : public QAbstractButton {
public:
    explicit PlusCircle(QWidget* parent) : QAbstractButton(parent) {
        setObjectName(QStringLiteral("add-dock-button"));
        setAccessibleName(QStringLiteral("Add"));
        setCursor(Qt::PointingHandCursor);
        setFixedSize(AddDock::kCircle, AddDock::kCircle);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const VellisTheme theme = Theme::of(this);
        painter.setPen(Qt::NoPen);
        painter.setBrush(isDown() ? theme.colors.accent.darker(115) : theme.colors.accent);
        painter.drawEllipse(rect());
        painter.drawImage(
            QRectF((width() - kPlusIcon) / 2, (height() - kPlusIcon) / 2, kPlusIcon, kPlusIcon),
            renderVellisIcon(VellisIcons::plus(), kPlusIcon, theme.colors.paper, devicePixelRatioF()));
    }
};

}  // namespace

AddDock::AddDock(QWidget* parent) : QWidget(parent), _button(new PlusCircle(parent)) {
    setObjectName(QStringLiteral("add-dock"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFixedHeight(kStripHeight);
    connect(_button, &QAbstractButton::clicked, this, &AddDock::tapped);
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
    placeButton();
}

void AddDock::setBottomInset(int pixels) {
    _bottomInset = pixels;
    setFixedHeight(kStripHeight + pixels);
    placeButton();
}

AddDock::~AddDock() {
    delete _button;
}

void AddDock::placeButton() {
    if (!_button) return;
    _button->move(pos() + QPoint((width() - kCircle) / 2, height() - _bottomInset - kFootGap - kCircle));
    _button->raise();
}

void AddDock::resizeEvent(QResizeEvent*) {
    placeButton();
}

void AddDock::moveEvent(QMoveEvent*) {
    placeButton();
}

void AddDock::showEvent(QShowEvent*) {
    if (_button) _button->show();
    placeButton();
}

void AddDock::hideEvent(QHideEvent*) {
    if (_button) _button->hide();
}

void AddDock::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QLinearGradient fade(0, 0, 0, height());
    QColor clear = Theme::of(this).colors.paper;
    clear.setAlpha(0);
    fade.setColorAt(0, clear);
    fade.setColorAt(1, Theme::of(this).colors.paper);
    painter.fillRect(rect(), fade);
}

}  // namespace vellis
