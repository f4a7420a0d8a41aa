#pragma once

#include <QAbstractButton>
#include <QWidget>

#include <functional>

namespace vellis {

class ThemedText;

// The back arrow of the settings pages.
class SettingsBackButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit SettingsBackButton(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
};

// A settings page's header: the back button, the title, and an optional action at the right.
class SettingsHeader : public QWidget {
    Q_OBJECT
public:
    SettingsHeader(const QString& title, std::function<void()> onBack, QWidget* action = nullptr,
                   QWidget* parent = nullptr);

    QString title() const;
    SettingsBackButton* backButton() const { return _back; }

private:
    SettingsBackButton* _back;
    ThemedText* _title;
};

// A quiet text button in the accent colour ("Save", "Reset to default"); muted while disabled.
class SettingsTextButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Size { regular, small };
    SettingsTextButton(const QString& text, std::function<void()> onTap, Size size = Size::regular,
                       QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    QFont font() const;

    Size _size;
};

}  // namespace vellis
