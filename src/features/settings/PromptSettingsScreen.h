#pragma once

#include "core/pipeline/shaping/ShapingPrompts.h"

#include <QWidget>

#include <map>

namespace vellis {

class PromptField;
class ProviderContainer;
class SettingsHeader;
class SettingsTextButton;

// Edits the three shaping prompts in fields filled once when the page opens; only "Save" stores
// them. Back leaves without storing anything.
class PromptSettingsScreen : public QWidget {
    Q_OBJECT
public:
    PromptSettingsScreen(ProviderContainer& container, bool inPane, QWidget* parent = nullptr);

    PromptField* field(PromptKind kind) const { return _fields.at(kind); }
    SettingsTextButton* resetButton(PromptKind kind) const { return _resets.at(kind); }
    SettingsTextButton* saveButton() const { return _save; }
    SettingsHeader* header() const { return _header; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* section(PromptKind kind, const QString& label, const QString& description, QWidget* parent);
    void reset(PromptKind kind);
    void save();
    void close();

    ProviderContainer& _container;
    bool _inPane;
    SettingsHeader* _header;
    SettingsTextButton* _save;
    std::map<PromptKind, PromptField*> _fields;
    std::map<PromptKind, SettingsTextButton*> _resets;
};

}  // namespace vellis
