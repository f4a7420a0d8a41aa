#pragma once

#include "features/settings/kit/ThemedText.h"

#include <QAbstractButton>

#include <functional>

namespace vellis {

// A small round button showing one icon of the set in a colour role (download, delete, close).
class SettingsIconButton : public QAbstractButton {
    Q_OBJECT
public:
    SettingsIconButton(const QString& icon, TextTone tone, std::function<void()> onTap,
                       QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    QString _icon;
    TextTone _tone;
};

// A ring filled to a fraction in the accent colour; spins without a value while the fraction is 0.
class ProgressRing : public QWidget {
    Q_OBJECT
public:
    explicit ProgressRing(QWidget* parent = nullptr);
    void setProgress(double fraction);
    double progress() const { return _progress; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double _progress = 0;
    QWidget* _spinner;
};

}  // namespace vellis
