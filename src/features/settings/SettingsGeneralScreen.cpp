#include "features/settings/SettingsGeneralScreen.h"

#include "base/framework/EventLog.h"
#include "base/framework/InterfacePreferenceProviders.h"
#include "base/framework/RunDetached.h"
#include "base/framework/VellisError.h"
#include "core/data/model/DecimalText.h"
#include "features/notes/providers/NoteListProviders.h"
#include "features/settings/SettingsTexts.h"
#include "features/settings/kit/EntryWatch.h"
#include "features/settings/kit/SettingsRows.h"
#include "features/settings/kit/SettingsSliderTile.h"
#include "features/shell/OpenHelpers.h"
#include "ui/theme/VellisIcons.h"
#include "ui/widgets/SheetMenu.h"

#include <QPointer>

namespace vellis {

using namespace settingstexts;

namespace {

constexpr ThemeMode themeModes[] = {ThemeMode::system, ThemeMode::light, ThemeMode::dark};
constexpr LaunchShelf shelves[] = {LaunchShelf::allNotebooks, LaunchShelf::lastUsed,
                                   LaunchShelf::specificNotebook};

QString percentText(double scale) {
    return decimalText(scale * 100, 0) + u'%';
}

// The name of the stored notebook, while a live notebook has its id.
std::optional<QString> chosenNotebookName(const LaunchPreferences& launch, const QList<Notebook>& notebooks) {
    if (!launch.specificNotebookId) return std::nullopt;
    for (const Notebook& notebook : notebooks) {
        if (notebook.id == *launch.specificNotebookId) return notebook.name;
    }
    return std::nullopt;
}

}  // namespace

SettingsGeneralScreen::SettingsGeneralScreen(ProviderContainer& container, bool inPane, QWidget* parent)
    : SettingsPage(container, general, inPane, parent),
      _watch(new EntryWatch(container, [this] { refresh(); }, this)) {
    ProviderContainer* owner = &container;

    addRow(settingsSectionLabel(appearance));
    const QString themeTitles[] = {themeSystem, themeLight, themeDark};
    for (int i = 0; i < 3; ++i) {
        const ThemeMode mode = themeModes[i];
        _themeRows << settingsSelectableRow(
            themeTitles[i], [owner, mode] { owner->read(themeModeProvider)->set(mode); }, false);
        addRow(_themeRows.last());
    }
    SettingsSliderTile::Options textSize;
    textSize.title = settingstexts::textSize;
    textSize.subtitle = textSizeSubtitle;
    textSize.stops = {smallestTextScale, largestTextScale, textScaleDivisions};
    textSize.valueText = percentText;
    textSize.onChanged = [owner](double scale) { owner->read(textScaleProvider)->set(scale); };
    textSize.leading = smallA;
    textSize.trailing = smallA;
    _textSize = new SettingsSliderTile(std::move(textSize));
    addRow(_textSize);

    addRow(settingsSectionLabel(startup));
    _shelfRows << settingsSelectableRow(
        allNotebooks,
        [owner] { owner->read(launchPreferencesProvider)->setShelf(LaunchShelf::allNotebooks); }, false,
        allNotebooksSubtitle);
    _shelfRows << settingsSelectableRow(
        lastUsedNotebook,
        [owner] { owner->read(launchPreferencesProvider)->setShelf(LaunchShelf::lastUsed); }, false,
        lastUsedSubtitle);
    _specific = settingsSelectableRow(specificNotebook, [this] { chooseSpecificNotebook(); }, false);
    _shelfRows << _specific;
    for (SettingsSelectableRow* row : _shelfRows) addRow(row);
    _notebook = settingsActionRow(
        chooseNotebook, [this] { runDetached(pickNotebook(_notebook)); }, chooseNotebookSubtitle,
        TextTone::ink);
    addRow(_notebook);

    addRow(settingsSectionLabel(settingstexts::library));
    addRow(settingsActionRow(
        trash, [this] { runDetached(openSettingsPane(this, this->container(), SettingsPane::trash, true)); },
        trashSubtitle, TextTone::ink));
    refresh();
}

void SettingsGeneralScreen::refresh() {
    const ThemeMode mode = _watch->holder(themeModeProvider)->state();
    for (int i = 0; i < 3; ++i) _themeRows[i]->setSelected(themeModes[i] == mode);
    _textSize->setValue(_watch->holder(textScaleProvider)->state());

    const LaunchPreferences launch = _watch->holder(launchPreferencesProvider)->state();
    for (int i = 0; i < 3; ++i) _shelfRows[i]->setSelected(shelves[i] == launch.shelf);
    // While the list loads or has failed it counts as empty.
    const AsyncValue<QList<Notebook>> notebooks = _watch->async(notebooksProvider);
    const QList<Notebook> live = notebooks.hasValue() ? *notebooks.valueOrNull() : QList<Notebook>();
    const std::optional<QString> name = chosenNotebookName(launch, live);
    const bool specific = launch.shelf == LaunchShelf::specificNotebook;
    if (!specific) {
        _specific->setSubtitle(specificOtherShelf);
    } else {
        _specific->setSubtitle(name ? specificOpens(*name) : specificNoName);
    }
    _notebook->setVisible(specific);
    _notebook->setTitle(name ? notebookNamed(*name) : chooseNotebook);
}

// The menu opens only while no notebook is stored; a stored one, even a deleted one, is changed
// through the notebook row.
void SettingsGeneralScreen::chooseSpecificNotebook() {
    const auto launch = container().read(launchPreferencesProvider);
    launch->setShelf(LaunchShelf::specificNotebook);
    if (!launch->state().specificNotebookId) runDetached(pickNotebook(_specific));
}

QCoro::Task<> SettingsGeneralScreen::pickNotebook(QWidget* anchor) {
    QPointer<SettingsGeneralScreen> self(this);
    QPointer<QWidget> row(anchor);
    QList<Notebook> notebooks;
    try {
        notebooks = co_await container().future(notebooksProvider);
    } catch (const std::exception& error) {
        // A list that failed to load offers nothing to choose.
        EventLog::shared().log(QStringLiteral("settings.list-notebooks-failed"), errorTypeName(error));
        co_return;
    }
    if (!self || !row || !row->isVisible() || notebooks.isEmpty()) co_return;
    const auto launch = container().read(launchPreferencesProvider);
    QList<SheetMenuItem> items;
    for (const Notebook& notebook : notebooks) {
        items.append(SheetMenuItem{VellisIcons::book(), notebook.name,
                                   [launch, id = notebook.id] { launch->setSpecificNotebook(id); }});
    }
    co_await showSheetMenu(row, items);
}

}  // namespace vellis
