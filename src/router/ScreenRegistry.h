#pragma once

#include "core/framework/Provider.h"
#include "router/Screen.h"

#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace vellis {

// The note editor embedded in the reading pane: an existing note (noteId) or a new one in the
// given notebook and folder. It reports a save (with the new note's id, when it made one) or a
// cancel.
struct EmbeddedEditorRequest {
    std::optional<QString> noteId;
    std::optional<QString> notebookId;
    std::optional<QString> folderId;
    std::function<void(std::optional<QString> savedNoteId)> onSaved;
    std::function<void()> onCancel;
};

// Builds the view of every kind of page. The subsystems that own the pages register their views
// here; until then each kind shows a titled stand-in page.
class ScreenRegistry {
public:
    template <class Args>
    void provide(std::function<QWidget*(const Args&)> build) {
        _builders[indexOf<Args>()] = [build = std::move(build)](const Screen& screen) {
            return build(std::get<Args>(screen));
        };
    }
    void provideEditor(std::function<QWidget*(const EmbeddedEditorRequest&)> build) {
        _editor = std::move(build);
    }

    QWidget* build(const Screen& screen) const;
    QWidget* buildEditor(const EmbeddedEditorRequest& request) const;

private:
    template <class Args, size_t I = 0>
    static constexpr size_t indexOf() {
        if constexpr (std::is_same_v<std::variant_alternative_t<I, Screen>, Args>)
            return I;
        else
            return indexOf<Args, I + 1>();
    }

    std::array<std::function<QWidget*(const Screen&)>, std::variant_size_v<Screen>> _builders;
    std::function<QWidget*(const EmbeddedEditorRequest&)> _editor;
};

inline const Provider<ScreenRegistry> screenRegistryProvider{
    "screenRegistry", [](Ref&) { return std::make_shared<ScreenRegistry>(); }};

}  // namespace vellis
