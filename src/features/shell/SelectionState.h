#pragma once

#include "base/framework/Provider.h"
#include "features/shell/SettingsPane.h"
#include "features/shell/ValueController.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace vellis {

// The application-wide selection of the wide layout's reading pane. The entries live for the
// whole run and are shared by both layouts, so switching layouts keeps them.

enum class PaneMode { read, edit, versionHistory };

// Where a new note being written in the reading pane goes.
struct ComposeTarget {
    std::optional<QString> folderId;
    std::optional<QString> notebookId;
    bool operator==(const ComposeTarget&) const = default;
};

class SelectedNoteController : public ValueController<std::optional<QString>> {
public:
    void clear() { set(std::nullopt); }
};

class PaneModeController : public ValueController<PaneMode> {
public:
    PaneModeController() : ValueController(PaneMode::read) {}
};

class ComposeTargetController : public ValueController<std::optional<ComposeTarget>> {
public:
    void clear() { set(std::nullopt); }
};

// True while the editor in the reading pane holds unsaved changes.
class EditorDirtyController : public ValueController<bool> {
public:
    EditorDirtyController() : ValueController(false) {}
};

// The settings pages stacked in the reading pane, top last.
class SettingsPaneController : public StateHolder<std::vector<SettingsPane>> {
public:
    void open(SettingsPane pane) { setState({pane}); }
    void push(SettingsPane pane) {
        auto next = state();
        next.push_back(pane);
        setState(std::move(next));
    }
    void pop() {
        if (state().empty()) return;
        auto next = state();
        next.pop_back();
        setState(std::move(next));
    }
    void clear() { setState({}); }
};

// The order in which previous/next step: the list the selected note was opened from.
class NoteNavOrderController : public ValueController<QStringList> {};

// How many editors are open; nothing reads it, the editors keep it honest.
class OpenEditorsController : public StateHolder<int> {
public:
    OpenEditorsController() : StateHolder(0) {}
    void entered() { setState(state() + 1); }
    void exited() { setState(state() > 0 ? state() - 1 : 0); }
};

inline const Provider<SelectedNoteController> selectedNoteProvider{
    "selectedNote", [](Ref&) { return std::make_shared<SelectedNoteController>(); }};
inline const Provider<PaneModeController> paneModeProvider{
    "paneMode", [](Ref&) { return std::make_shared<PaneModeController>(); }};
inline const Provider<ComposeTargetController> composeTargetProvider{
    "composeTarget", [](Ref&) { return std::make_shared<ComposeTargetController>(); }};
inline const Provider<EditorDirtyController> editorDirtyProvider{
    "editorDirty", [](Ref&) { return std::make_shared<EditorDirtyController>(); }};
inline const Provider<SettingsPaneController> settingsPaneProvider{
    "settingsPane", [](Ref&) { return std::make_shared<SettingsPaneController>(); }};
inline const Provider<NoteNavOrderController> noteNavOrderProvider{
    "noteNavOrder", [](Ref&) { return std::make_shared<NoteNavOrderController>(); }};
inline const Provider<OpenEditorsController> openEditorsProvider{
    "openEditors", [](Ref&) { return std::make_shared<OpenEditorsController>(); }};

}  // namespace vellis
