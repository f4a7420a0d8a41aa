#pragma once

#include "base/framework/Clock.h"
#include "core/data/model/Note.h"
#include "core/data/model/Notebook.h"
#include "core/data/notes/TrashedFolder.h"
#include "features/notes/trash/AsyncEntryWatch.h"
#include "features/notes/trash/TrashLabels.h"

#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QVBoxLayout;

namespace vellis {

class NoteCard;
class Spinner;

// One thing in the trash, as its row and its actions know it.
struct TrashItem {
    TrashItemKind kind = TrashItemKind::note;
    QString id;
    QString name;
    int noteCount = 0;
};

// What the user sent to the trash: whole notebooks, folders with their contents, and single
// notes, each a row whose menu restores it or deletes it for good; "Empty" deletes everything.
// In the settings pane closing pops the pane stack; as a page it pops, or goes to the library
// when there is nothing to return to.
class TrashScreen : public QWidget {
    Q_OBJECT
public:
    TrashScreen(ProviderContainer& container, bool inPane, const Clock& clock = SystemClock::instance(),
                QWidget* parent = nullptr);
    ~TrashScreen() override;

    bool inPane() const { return _inPane; }
    bool isEmptying() const { return _emptying; }
    // What the body shows: a loading, error or empty view, or the sections.
    QWidget* body() const { return _body; }
    // The rows in order, each named by its item's id.
    QList<NoteCard*> rows() const;
    // The section headings shown, in order.
    QStringList headings() const;
    QAbstractButton* emptyButton() const { return _emptyButton; }
    QWidget* emptyingRing() const;

    void close();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* buildHeader();
    void render();
    void updateHeader();
    void showBody(QWidget* view);
    void showSections(const QList<Notebook>& notebooks, const QList<TrashedFolder>& folders,
                      const QList<Note>& notes);
    void setEmptying(bool emptying);

    static QCoro::Task<> openMenu(QPointer<TrashScreen> self, QPointer<QWidget> anchor, TrashItem item,
                                  std::optional<QPointF> position);
    static QCoro::Task<> restore(QPointer<TrashScreen> self, TrashItem item);
    static QCoro::Task<> deleteForever(QPointer<TrashScreen> self, TrashItem item);
    static QCoro::Task<> emptyTrash(QPointer<TrashScreen> self);

    ProviderContainer& _container;
    bool _inPane;
    const Clock& _clock;
    AsyncEntryWatch<QList<Notebook>> _notebooks;
    AsyncEntryWatch<QList<TrashedFolder>> _folders;
    AsyncEntryWatch<QList<Note>> _notes;
    bool _emptying = false;
    QVBoxLayout* _outer;
    QAbstractButton* _emptyButton = nullptr;
    Spinner* _ring = nullptr;
    QPointer<QWidget> _body;
};

}  // namespace vellis
