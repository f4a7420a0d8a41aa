#pragma once

#include "base/framework/Clock.h"
#include "core/data/model/Note.h"
#include "core/data/model/NoteVersion.h"
#include "features/notes/reading/FamilyEntryWatch.h"

#include <QPointer>
#include <QTimeZone>
#include <QWidget>

#include <optional>

class QAbstractButton;
class QVBoxLayout;

namespace vellis {

class VersionTile;

// The saved earlier states of one note, newest first. A tile opens the version in the side panel,
// from where it can be restored; "Clear" deletes them all. Embedded in the wide layout's reading
// pane, closing returns the pane to reading; routed, it pops.
class VersionHistoryScreen : public QWidget {
    Q_OBJECT
public:
    VersionHistoryScreen(ProviderContainer& container, QString noteId, bool embedded,
                         const Clock& clock = SystemClock::instance(),
                         QTimeZone zone = QTimeZone::systemTimeZone(), QWidget* parent = nullptr);
    ~VersionHistoryScreen() override;

    const QString& noteId() const { return _noteId; }
    // What the body shows: a loading, error or empty view, or the scrolling list of tiles.
    QWidget* body() const { return _body; }
    QList<VersionTile*> tiles() const;
    QAbstractButton* clearButton() const { return _clear; }

    // Embedded, the pane returns to reading; routed, the page pops.
    void close();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* buildHeader();
    void render();
    void showBody(QWidget* view);
    void showTiles(const QList<NoteVersion>& versions);
    std::optional<QString> currentTitle() const;

    ProviderContainer& _container;
    QString _noteId;
    bool _embedded;
    const Clock& _clock;
    QTimeZone _zone;
    FamilyEntryWatch<QList<NoteVersion>, QString> _versions;
    FamilyEntryWatch<std::optional<Note>, QString> _note;
    QVBoxLayout* _outer;
    QAbstractButton* _clear = nullptr;
    QPointer<QWidget> _body;
};

}  // namespace vellis
