#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QSlider;

namespace vellis {

class ThemedText;

// The stops of a settings slider: `divisions` equal steps from `minimum` to `maximum`.
struct SliderStops {
    double minimum = 0;
    double maximum = 1;
    int divisions = 1;

    double valueAt(int index) const;
    // The stop nearest to a value, clamped to the ends.
    int indexOf(double value) const;
};

// The one look of the settings sliders: the title at the left with the current value at the right
// in the mono style and the accent colour, the subtitle under them, then the slider in the accent
// colour, optionally between a leading and a trailing text. Each move to another stop while
// dragging calls onChanged; the owner answers with setValue.
class SettingsSliderTile : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString title;
        QString subtitle;
        SliderStops stops;
        std::function<QString(double)> valueText;
        std::function<void(double)> onChanged;
        QString leading;   // a small "A", say
        QString trailing;  // a large "A"
    };

    explicit SettingsSliderTile(Options options, QWidget* parent = nullptr);

    // Shows the value without calling onChanged.
    void setValue(double value);
    double value() const;
    QString valueText() const;
    QSlider* slider() const { return _slider; }
    const SliderStops& stops() const { return _options.stops; }

private:
    void restyleSlider();

    Options _options;
    ThemedText* _value;
    QSlider* _slider;
};

}  // namespace vellis
