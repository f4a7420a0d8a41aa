#pragma once

#include "ui/theme/VellisTheme.h"

#include <QObject>

class QWidget;
class QVariantAnimation;

namespace vellis {

// The ambient theme custom widgets read. The root view sets the brightness from the theme mode;
// a change animates colours and text styles over the standard motion and emits changed() on
// every step, so painted widgets only need to repaint.
class Theme : public QObject {
    Q_OBJECT
public:
    static Theme& instance();

    const VellisTheme& current() const { return _current; }
    Brightness brightness() const { return _target; }
    double textScale() const { return _textScale; }

    void setBrightness(Brightness brightness, bool animated = true);
    void setTextScale(double scale);

    // The theme a widget paints with: the ambient one, unless the widget or one of its parents
    // is pinned to a brightness (the boot splash is always dark).
    static VellisTheme of(const QWidget* widget);
    static void pinBrightness(QWidget* widget, Brightness brightness);

signals:
    void changed();

private:
    Theme();
    ~Theme() override;
    void applyStep(double t);

    VellisTheme _current;
    VellisTheme _from;
    Brightness _target = Brightness::Light;
    double _textScale = 1.0;
    QVariantAnimation* _animation = nullptr;
};

// Accessors that mirror how views reach the tokens.
VellisColors colors(const QWidget* widget);
VellisType type(const QWidget* widget);
VellisSpacing space(const QWidget* widget);
VellisMotion motion(const QWidget* widget);

}  // namespace vellis
