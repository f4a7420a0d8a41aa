#pragma once

#include "core/data/model/Folder.h"
#include "core/data/model/Note.h"
#include "features/notes/reading/FamilyEntryWatch.h"
#include "ui/widgets/note/LazyBlockColumn.h"
#include "ui/widgets/note/TextSelectionArea.h"

#include <QPointer>
#include <QScrollArea>
#include <QWidget>

#include <memory>
#include <optional>

class QVBoxLayout;
class QVariantAnimation;

namespace vellis {

class PendingNotice;
class ReadingPaneActions;
class SelectablePlainText;

// One note for reading: where it lives, its title and date, whether it is finished, its summary,
// its format and its rendered body under a header with "Edit" and the note menu's button. Routed,
// it shows a back button and steps between notes by replacing the route; embedded in the wide
// layout's reading pane, it steps by changing the shell's selection. Left and Right step through
// the order the note was opened from.
class NoteReadingPane : public QWidget {
    Q_OBJECT
public:
    NoteReadingPane(ProviderContainer& container, QString noteId, bool showBack, bool embedded,
                    QWidget* parent = nullptr);
    ~NoteReadingPane() override;

    const QString& noteId() const { return _noteId; }
    // The note shown, once it has loaded and exists.
    const std::optional<Note>& shownNote() const { return _note; }
    // What shows below the header: a loading, error or empty view, or the reading view.
    QWidget* body() const { return _body; }
    TextSelectionArea* selectionArea() const { return _selection; }
    // The note's blocks, built as they come into sight; null until a note shows.
    LazyBlockColumn* blockColumn() const { return _blocks; }
    QScrollArea* scrollArea() const { return _scroll; }
    const ReadingPaneActions& actions() const { return *_actions; }
    QString metaLine() const;

signals:
    // The reading view was built or rebuilt for a newly loaded note.
    void noteShown();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void render();
    void showPlaceholder(QWidget* view);
    void releaseSelection();
    void setNoteControlsVisible(bool visible);
    void showNote(const Note& note);
    void buildReadingView();
    void fillColumn(const Note& note);
    QWidget* buildHeader();
    void watchPlace(const Note& note);
    void updateMetaLine();
    void checkRecoverableAudio(const Note& note);
    void playEntryAnimation();
    int bottomSpace() const;
    // Only whether the player holds a recording moves the end of the column, never its position.
    void followPlayer();
    // Keeps the column at the reading measure of the width there is.
    void fitColumn();

    ProviderContainer& _container;
    QString _noteId;
    bool _showBack;
    bool _embedded;
    std::shared_ptr<ReadingPaneActions> _actions;
    FamilyEntryWatch<std::optional<Note>, QString> _noteWatch;
    std::unique_ptr<FamilyEntryWatch<QString, QString>> _notebookNameWatch;
    std::unique_ptr<FamilyEntryWatch<QList<Folder>, QString>> _foldersWatch;
    QString _watchedNotebookId;
    std::optional<Note> _note;

    QVBoxLayout* _outer;
    QPointer<QWidget> _body;
    QPointer<QWidget> _reading;
    QPointer<QScrollArea> _scroll;  // replaced with the body; watched while it goes
    // Both go with the reading view; the entry animation may still run when a placeholder replaces it.
    QPointer<TextSelectionArea> _selection;
    QPointer<QWidget> _column;
    QList<QWidget*> _noteControls;
    QPointer<LazyBlockColumn> _blocks;
    QPointer<SelectablePlainText> _meta;
    QPointer<PendingNotice> _notice;
    QPointer<QWidget> _bottomSpace;
    bool _playerHoldsNote = false;
    int _recoverableCheck = 0;
    bool _entryPlayed = false;
};

}  // namespace vellis
