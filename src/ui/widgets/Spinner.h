#pragma once

#include <QWidget>

class QVariantAnimation;

namespace vellis {

// A circular progress spinner: an accent arc turning on its own.
class Spinner : public QWidget {
    Q_OBJECT
public:
    explicit Spinner(int diameter = 24, double stroke = 2, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    double _stroke;
    double _turn = 0;
    QVariantAnimation* _spin;
};

}  // namespace vellis
