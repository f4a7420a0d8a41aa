#pragma once

#include "core/data/model/Folder.h"
#include "core/data/model/Note.h"
#include "core/data/model/NoteSort.h"
#include "features/notes/notebook/LevelRows.h"
#include "features/notes/reading/FamilyEntryWatch.h"

#include <QWidget>

#include <memory>

namespace vellis {

class ElidedTitle;
class HeaderButton;
class ManualEditBar;
class ProviderContainer;
class ShelfListModel;
class ShelfListView;
class TopScrollFade;
class VellisSearchField;

// What one level of the note tree holds — every note ("all"), a notebook's top level or one of
// its folders — as folder rows with their subtree counts and note cards; sorted by the app's
// note sort, or put in a manual order of the person's own. It keeps no state: everything it
// shows comes from the container's entries and it redraws when one changes.
class NotebookScreen : public QWidget {
    Q_OBJECT
public:
    NotebookScreen(ProviderContainer& container, QString notebookId, std::optional<QString> folderId,
                   QWidget* parent = nullptr);
    ~NotebookScreen() override;

    const NoteLevel& level() const { return _level; }
    bool isManualMode() const;
    QString title() const;
    QString searchHint() const;
    // The rows on show (spacers left out), the list, and what stands at the bottom.
    QList<LevelRow> shownRows() const { return _shown; }
    ShelfListView* list() const { return _list; }
    ShelfListModel* listModel() const { return _model; }
    QWidget* body() const { return _body; }
    QWidget* bottomBar() const { return _bottom; }
    HeaderButton* sortButton() const { return _sortButton; }
    HeaderButton* menuButton() const { return _menuButton; }

    // The steps of the screen, as its controls run them.
    void openRow(int row);
    void openSortMenu();
    // The menu of a folder or note row, at the pointer.
    void openRowMenu(int row, QPoint windowPosition);
    // The header's menu: the folder's at a folder level, else the notebook's.
    void openLevelMenu();
    void pickSort(NoteSort sort);
    void beginNoteEdit();
    void cancelNoteEdit();
    void confirmNoteEdit();
    void applyPreset(NoteSortOrder order);
    // A drag among the note rows of the manual list: from and to count only the note rows.
    void dropNote(int from, int to);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void render();
    void renderRows(const QList<Note>& notes, const QList<Folder>& folders);
    void showBody(QWidget* view);
    void placeBottom();
    void setBottom(bool manual);
    QList<Note> currentNotes() const;
    QList<Folder> currentFolders() const;
    QStringList shownNoteIds() const;

    ProviderContainer& _container;
    NoteLevel _level;
    std::unique_ptr<FamilyEntryWatch<QList<Note>, QString>> _notes;
    std::unique_ptr<FamilyEntryWatch<QList<Folder>, QString>> _folders;
    std::unique_ptr<FamilyEntryWatch<QString, QString>> _name;
    ElidedTitle* _title;
    HeaderButton* _sortButton;
    HeaderButton* _menuButton = nullptr;
    VellisSearchField* _search = nullptr;
    QString _searchHint;
    QWidget* _searchSlot;
    QWidget* _body = nullptr;
    ShelfListModel* _model;
    ShelfListView* _list;
    TopScrollFade* _fade;
    QWidget* _bottom = nullptr;
    bool _bottomIsManual = false;
    QList<LevelRow> _shown;
    bool _recorded = false;
};

}  // namespace vellis
