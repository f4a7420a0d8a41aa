#pragma once

#include "features/settings/kit/SettingsPage.h"

#include <QCoro/QCoroTask>

namespace vellis {

class EntryWatch;
class SettingsActionRow;
class SettingsSelectableRow;
class SettingsSliderTile;

// Theme mode, text size, what the library opens at launch, and the way to the trash. Every control
// writes through its preference controller at once.
class SettingsGeneralScreen : public SettingsPage {
    Q_OBJECT
public:
    SettingsGeneralScreen(ProviderContainer& container, bool inPane, QWidget* parent = nullptr);

    // The text-size slider's stops: 0.85 to 1.40 in steps of 0.05.
    static constexpr double smallestTextScale = 0.85;
    static constexpr double largestTextScale = 1.4;
    static constexpr int textScaleDivisions = 11;

    SettingsSliderTile* textSizeTile() const { return _textSize; }
    SettingsSelectableRow* specificRow() const { return _specific; }
    SettingsActionRow* notebookRow() const { return _notebook; }

private:
    void refresh();
    void chooseSpecificNotebook();
    QCoro::Task<> pickNotebook(QWidget* anchor);

    EntryWatch* _watch;
    QList<SettingsSelectableRow*> _themeRows;
    SettingsSliderTile* _textSize;
    QList<SettingsSelectableRow*> _shelfRows;
    SettingsSelectableRow* _specific;
    SettingsActionRow* _notebook;
};

}  // namespace vellis
