#pragma once

#include "core/data/database/VellisDatabase.h"
#include "features/notes/editor/FormattingBar.h"
#include "features/notes/editor/GrowingTextField.h"
#include "features/notes/editor/VellisEditor.h"
#include "features/notes/providers/NoteStoreProviders.h"
#include "features/notes/providers/OpenNoteStore.h"

#include "../NotesUiFixture.h"

#include <QAbstractButton>
#include <QTest>

#include <sqlite3.h>

namespace vellis::testing {

// The notes fixture with helpers to open the editor in the window and to make the note store's
// writes fail, the way a full disk would, without touching the file.
class EditorFixture : public NotesUiFixture {
public:
    VellisEditor* openEditor(EditorOptions options, QSize size = {}) {
        auto* editor = new VellisEditor(container, std::move(options), &window);
        editor->setGeometry(size.isValid() ? QRect(QPoint(), size) : window.rect());
        editor->show();
        waitUntil([&] { return !editor->isLoading(); });
        return editor;
    }
    VellisEditor* embedded(std::optional<QString> noteId = std::nullopt,
                           std::optional<QString> notebookId = std::nullopt,
                           std::optional<QString> folderId = std::nullopt) {
        EditorOptions options{std::move(noteId), std::move(notebookId), std::move(folderId), true, {}, {}};
        options.onSaved = [this](std::optional<QString> id) {
            saved << id.value_or("(none)");
            dirtyWhenHandedBack << container.read(editorDirtyProvider)->state();
        };
        options.onCancel = [this] {
            ++cancelled;
            dirtyWhenHandedBack << container.read(editorDirtyProvider)->state();
        };
        return openEditor(std::move(options));
    }
    void type(GrowingTextField* field, const QString& text) { field->setPlainText(text); }
    void save(VellisEditor* editor) { QTest::mouseClick(editor->saveButton(), Qt::LeftButton); }
    bool shellDirty() { return container.read(editorDirtyProvider)->state(); }

    // Every statement of the given kind on the notes table fails from now on.
    void failNoteWrites(const char* kind) {
        const std::shared_ptr<OpenNoteStore> store = runTask(container.future(noteStoreProvider));
        const QString sql = QString(
                                "CREATE TEMP TRIGGER fail_%1 BEFORE %1 ON notes BEGIN "
                                "SELECT RAISE(ABORT, 'disk is full'); END;")
                                .arg(kind);
        runTask(store->db->run([sql](SqlCrdt& crdt) {
            char* error = nullptr;
            if (sqlite3_exec(crdt.db(), sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
                const std::string message = error ? error : "trigger";
                sqlite3_free(error);
                throw std::runtime_error(message);
            }
        }));
    }

    QStringList saved;
    QList<bool> dirtyWhenHandedBack;
    int cancelled = 0;
};

}  // namespace vellis::testing
