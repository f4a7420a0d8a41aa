#include "ui/widgets/TopScrollFade.h"

#include "ui/theme/VellisColors.h"

#include <QAbstractScrollArea>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

namespace vellis {

double topScrollFadeStrength(double verticalOffset) {
    return qBound(0.0, verticalOffset / kTopScrollFadeHeight, 1.0);
}

class TopScrollFade::Fade : public QWidget {
public:
    explicit Fade(TopScrollFade* owner) : QWidget(owner), _owner(owner) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (_owner->_strength <= 0) return;
        QPainter painter(this);
        painter.setOpacity(_owner->_strength);
        QLinearGradient gradient(0, 0, 0, height());
        gradient.setColorAt(0, _owner->_color);
        gradient.setColorAt(1, withAlpha(_owner->_color, 0));
        painter.fillRect(rect(), gradient);
    }

private:
    TopScrollFade* _owner;
};

TopScrollFade::TopScrollFade(const QColor& color, QAbstractScrollArea* child, QWidget* parent)
    : QWidget(parent), _color(color), _child(child) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
    _fade = new Fade(this);
    _fade->raise();
    connect(child->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this](int value) { setStrength(topScrollFadeStrength(value)); });
    setStrength(topScrollFadeStrength(child->verticalScrollBar()->value()));
}

void TopScrollFade::setColor(const QColor& color) {
    _color = color;
    _fade->update();
}

void TopScrollFade::setStrength(double strength) {
    if (qFuzzyCompare(1.0 + strength, 1.0 + _strength)) return;
    _strength = strength;
    _fade->update();
}

void TopScrollFade::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _fade->setGeometry(0, 0, width(), kTopScrollFadeHeight);
    _fade->raise();
}

}  // namespace vellis
