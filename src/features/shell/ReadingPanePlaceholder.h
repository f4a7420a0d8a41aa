#pragma once

#include <QWidget>

namespace vellis {

// What the reading pane shows while nothing is selected: an icon over a short hint, centred.
class ReadingPanePlaceholder : public QWidget {
    Q_OBJECT

public:
    explicit ReadingPanePlaceholder(bool inSettings, QWidget* parent = nullptr);
    QString text() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool _inSettings;
};

}  // namespace vellis
