#pragma once

#include "features/settings/kit/ThemedText.h"

#include <QAbstractButton>
#include <QString>
#include <QWidget>

#include <functional>

class QHBoxLayout;

namespace vellis {

class SettingsPip;
class VellisSegmented;

// A row whose whole width can be clicked; pointer hover and press tint it.
class SettingsTappableRow : public QAbstractButton {
    Q_OBJECT
public:
    explicit SettingsTappableRow(std::function<void()> onTap, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
};

// A section heading in the label style, muted; callers pass it in upper case. Not tappable.
class SettingsSectionLabel : public QWidget {
    Q_OBJECT
public:
    explicit SettingsSectionLabel(const QString& text, QWidget* parent = nullptr);
    QString text() const;

private:
    ThemedText* _text;
};

// A tappable row: the title in its tone (the accent unless told), the subtitle under it, and an
// optional trailing view at the right.
class SettingsActionRow : public SettingsTappableRow {
    Q_OBJECT
public:
    SettingsActionRow(const QString& title, std::function<void()> onTap, const QString& subtitle,
                      TextTone tone = TextTone::accent, QWidget* trailing = nullptr,
                      QWidget* parent = nullptr);

    QString title() const;
    QString subtitle() const;
    TextTone tone() const;
    QWidget* trailing() const { return _trailing; }

    void setTitle(const QString& title);
    void setSubtitle(const QString& subtitle);
    void setTone(TextTone tone);

private:
    ThemedText* _title;
    ThemedText* _subtitle;
    QWidget* _trailing;
};

// A read-only row: the label in ink at the left, the value at the right in the mono style, muted.
class SettingsInfoRow : public QWidget {
    Q_OBJECT
public:
    SettingsInfoRow(const QString& label, const QString& value, QWidget* parent = nullptr);

    QString label() const;
    QString value() const;
    void setValue(const QString& value);

private:
    ThemedText* _label;
    ThemedText* _value;
};

// A radio-like row: title in ink, an optional subtitle, and the pip at the right while selected.
class SettingsSelectableRow : public SettingsTappableRow {
    Q_OBJECT
public:
    SettingsSelectableRow(const QString& title, std::function<void()> onTap, bool selected,
                          const QString& subtitle = QString(), QWidget* parent = nullptr);

    QString title() const;
    QString subtitle() const;
    bool isSelected() const;

    void setSelected(bool selected);
    // An empty subtitle takes no room.
    void setSubtitle(const QString& subtitle);

private:
    ThemedText* _title;
    ThemedText* _subtitle;
    SettingsPip* _pip;
};

// Title in ink, subtitle, then the segmented control at the left. The tile itself is not
// tappable: the control carries the choice.
class SettingsChoiceTile : public QWidget {
    Q_OBJECT
public:
    SettingsChoiceTile(const QString& title, const QString& subtitle, VellisSegmented* control,
                       QWidget* parent = nullptr);

    QString title() const;
    QString subtitle() const;
    void setSubtitle(const QString& subtitle);
    VellisSegmented* control() const { return _control; }

private:
    ThemedText* _title;
    ThemedText* _subtitle;
    VellisSegmented* _control;
};

// The row builders the pages are made of.
inline SettingsSectionLabel* settingsSectionLabel(const QString& text) {
    return new SettingsSectionLabel(text);
}
inline SettingsActionRow* settingsActionRow(const QString& title, std::function<void()> onTap,
                                            const QString& subtitle, TextTone tone = TextTone::accent,
                                            QWidget* trailing = nullptr) {
    return new SettingsActionRow(title, std::move(onTap), subtitle, tone, trailing);
}
inline SettingsInfoRow* settingsInfoRow(const QString& label, const QString& value) {
    return new SettingsInfoRow(label, value);
}
inline SettingsChoiceTile* settingsChoiceTile(const QString& title, const QString& subtitle,
                                              VellisSegmented* control) {
    return new SettingsChoiceTile(title, subtitle, control);
}
inline SettingsSelectableRow* settingsSelectableRow(const QString& title, std::function<void()> onTap,
                                                    bool selected, const QString& subtitle = QString()) {
    return new SettingsSelectableRow(title, std::move(onTap), selected, subtitle);
}

}  // namespace vellis
