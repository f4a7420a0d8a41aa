#include "ui/theme/Theme.h"

#include "ui/theme/VellisFonts.h"

#include <QGuiApplication>
#include <QVariantAnimation>
#include <QWidget>

namespace vellis {

namespace {

constexpr const char* kPinnedBrightness = "vellisPinnedBrightness";

}  // namespace

Theme& Theme::instance() {
    static Theme* theme = new Theme();  // lives as long as the process; widgets may outlive main()
    return *theme;
}

Theme::Theme() : _current(buildVellisTheme(Brightness::Light)), _from(_current) {
    // Text styles name the bundled families, so they are registered before anything is drawn.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        VellisFonts::registerBundledFonts();
        QGuiApplication::setPalette(vellisPalette(_current));
    }
}

Theme::~Theme() = default;

void Theme::setBrightness(Brightness brightness, bool animated) {
    if (brightness == _target && !(_animation && _animation->state() == QAbstractAnimation::Running)) return;
    _target = brightness;
    _from = _current;
    if (_animation) _animation->stop();
    if (!animated) {
        applyStep(1.0);
        return;
    }
    if (!_animation) {
        _animation = new QVariantAnimation(this);
        _animation->setStartValue(0.0);
        _animation->setEndValue(1.0);
        connect(_animation, &QVariantAnimation::valueChanged, this,
                [this](const QVariant& value) { applyStep(value.toDouble()); });
    }
    _animation->setDuration(_current.motion.durationMs);
    _animation->setEasingCurve(_current.motion.curve());
    _animation->start();
}

void Theme::applyStep(double t) {
    _current = _from.lerp(buildVellisTheme(_target), t);
    // Stock widgets switch once, at the end: re-polishing every widget on every frame is costly.
    if (t >= 1.0 && qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::setPalette(vellisPalette(_current));
    emit changed();
}

void Theme::setTextScale(double scale) {
    if (qFuzzyCompare(scale, _textScale)) return;
    _textScale = scale;
    emit changed();
}

VellisTheme Theme::of(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant pinned = w->property(kPinnedBrightness);
        if (pinned.isValid()) return buildVellisTheme(Brightness(pinned.toInt()));
    }
    return instance().current();
}

void Theme::pinBrightness(QWidget* widget, Brightness brightness) {
    widget->setProperty(kPinnedBrightness, int(brightness));
}

VellisColors colors(const QWidget* widget) {
    return Theme::of(widget).colors;
}
VellisType type(const QWidget* widget) {
    return Theme::of(widget).type;
}
VellisSpacing space(const QWidget* widget) {
    return Theme::of(widget).space;
}
VellisMotion motion(const QWidget* widget) {
    return Theme::of(widget).motion;
}

}  // namespace vellis
