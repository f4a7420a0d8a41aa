#include "features/notes/notebook/NotebookScreen.h"

#include "base/framework/InterfacePreferenceProviders.h"
#include "base/framework/RunDetached.h"
#include "core/data/notes/NoteRepository.h"
#include "features/notes/NoteScreens.h"
#include "features/notes/library/AddDockSlot.h"
#include "features/notes/manual/ListSortMenus.h"
#include "features/notes/manual/ManualEditBar.h"
#include "features/notes/manual/ManualOrder.h"
#include "features/notes/manual/ManualOrderSteps.h"
#include "features/notes/menus/NoteMenus.h"
#include "features/notes/menus/NotebookActions.h"
#include "features/notes/notebook/LevelShelfRows.h"
#include "features/notes/notebook/NotebookTexts.h"
#include "features/notes/player/AudioPlayerProviders.h"
#include "features/notes/providers/FolderImportBanner.h"
#include "features/notes/providers/FolderImportProviders.h"
#include "features/notes/providers/NoteListProviders.h"
#include "features/notes/providers/NoteStoreProviders.h"
#include "features/notes/providers/SortProviders.h"
#include "features/notes/reading/HeaderButton.h"
#include "features/notes/shelf/ElidedTitle.h"
#include "features/notes/shelf/ListBottomSpace.h"
#include "features/notes/shelf/ShelfBody.h"
#include "features/notes/shelf/ShelfListModel.h"
#include "features/notes/shelf/ShelfListView.h"
#include "features/shell/OpenHelpers.h"
#include "features/shell/SelectionState.h"
#include "features/shell/ShellScope.h"
#include "router/AppRouterProvider.h"
#include "ui/theme/Theme.h"
#include "ui/theme/VellisIcons.h"
#include "ui/widgets/GrainOverlay.h"
#include "ui/widgets/PageStates.h"
#include "ui/widgets/TopScrollFade.h"
#include "ui/widgets/VellisSearchField.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace vellis {

NotebookScreen::NotebookScreen(ProviderContainer& container, QString notebookId,
                               std::optional<QString> folderId, QWidget* parent)
    : QWidget(parent),
      _container(container),
      _level{std::move(notebookId), std::move(folderId)},
      _title(new ElidedTitle(this)),
      _sortButton(new HeaderButton(VellisIcons::sort(), QString(), this)),
      _searchSlot(new QWidget(this)),
      _model(new ShelfListModel(this)),
      _list(new ShelfListView),
      _fade(nullptr) {
    const VellisTheme theme = Theme::of(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    const int pad = int(theme.space.sm);
    row->setContentsMargins(pad, pad, pad, pad);
    row->setSpacing(int(theme.space.xs));
    auto* back = new HeaderButton(VellisIcons::back(), QString(), header);
    back->setAccessibleName(QStringLiteral("Back"));
    connect(back, &QAbstractButton::clicked, this, [this] { _container.read(appRouterProvider)->pop(); });
    row->addWidget(back);
    row->addWidget(_title, 1);
    _sortButton->setParent(header);
    _sortButton->setAccessibleName(QStringLiteral("Sort"));
    connect(_sortButton, &QAbstractButton::clicked, this, &NotebookScreen::openSortMenu);
    row->addWidget(_sortButton);
    if (!_level.isAll()) {
        _menuButton = new HeaderButton(VellisIcons::dots(), QString(), header);
        _menuButton->setAccessibleName(QStringLiteral("More"));
        connect(_menuButton, &QAbstractButton::clicked, this, &NotebookScreen::openLevelMenu);
        row->addWidget(_menuButton);
    }
    column->addWidget(header);

    auto* searchRow = new QVBoxLayout(_searchSlot);
    searchRow->setContentsMargins(int(theme.space.lg), 0, int(theme.space.lg), int(theme.space.sm));
    column->addWidget(_searchSlot);
    column->addWidget(new FolderImportBanner(container.read(folderImportControllerProvider), this));

    _body = new QWidget(this);
    auto* bodyLayout = new QVBoxLayout(_body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    _list->setModel(_model);
    _fade = new TopScrollFade(theme.colors.paper, _list, _body);
    bodyLayout->addWidget(_fade);
    column->addWidget(_body, 1);
    connect(_list, &ShelfListView::tapped, this, &NotebookScreen::openRow);
    connect(_list, &ShelfListView::secondaryTapped, this, &NotebookScreen::openRowMenu);
    connect(_list, &ShelfListView::moved, this, &NotebookScreen::dropNote);

    const auto changed = [this] { render(); };
    _notes = std::make_unique<FamilyEntryWatch<QList<Note>, QString>>(container, notebookNotesProvider,
                                                                      _level.notebookId, changed);
    if (!_level.isAll())
        _folders = std::make_unique<FamilyEntryWatch<QList<Folder>, QString>>(container, foldersProvider,
                                                                              _level.notebookId, changed);
    _name = std::make_unique<FamilyEntryWatch<QString, QString>>(container, notebookNameProvider,
                                                                 _level.notebookId, changed);
    for (StateNotifier* holder : std::initializer_list<StateNotifier*>{
             container.read(noteSortProvider).get(), container.read(noteManualEditProvider).get(),
             container.read(selectedNoteProvider).get(), container.read(audioPlayerControllerProvider).get()})
        connect(holder, &StateNotifier::changed, this, changed);
    connect(&Theme::instance(), &Theme::changed, this, [this] {
        _fade->setColor(Theme::of(this).colors.paper);
        update();
    });
    render();
    new GrainOverlay(this);
}

NotebookScreen::~NotebookScreen() = default;

bool NotebookScreen::isManualMode() const {
    const ManualEditState& edit = _container.read(noteManualEditProvider)->state();
    return edit.active && edit.scope == _level.key() && !_level.isAll();
}

QList<Note> NotebookScreen::currentNotes() const {
    const AsyncValue<QList<Note>> state = _notes->state();
    return state.hasValue() ? *state.valueOrNull() : QList<Note>();
}

QList<Folder> NotebookScreen::currentFolders() const {
    if (!_folders) return {};
    const AsyncValue<QList<Folder>> state = _folders->state();
    return state.hasValue() ? *state.valueOrNull() : QList<Folder>();
}

QString NotebookScreen::title() const {
    const AsyncValue<QString> name = _name->state();
    const std::optional<QString> known =
        name.hasValue() ? std::optional<QString>(*name.valueOrNull()) : std::nullopt;
    return level::title(_level, known, currentFolders());
}

QString NotebookScreen::searchHint() const {
    return level::searchHint(_level, title());
}

void NotebookScreen::render() {
    const QString shownTitle = title();
    _title->setText(shownTitle);
    const QString hint = level::searchHint(_level, shownTitle);
    if (hint != _searchHint || !_search) {
        _searchHint = hint;
        delete _search;
        ProviderContainer* container = &_container;
        _search = new VellisSearchField(
            hint, [container] { container->read(appRouterProvider)->push(SearchScreenArgs{}); }, _searchSlot);
        _searchSlot->layout()->addWidget(_search);
    }
    const AsyncValue<QList<Note>> notes = _notes->state();
    if (notes.isLoading()) {
        showBody(new LoadingView);
    } else if (notes.hasError()) {
        showBody(new ErrorView(notes.error().message));
    } else {
        showBody(nullptr);
        renderRows(*notes.valueOrNull(), currentFolders());
    }
    setBottom(isManualMode());
}

void NotebookScreen::renderRows(const QList<Note>& notes, const QList<Folder>& folders) {
    const bool manual = isManualMode();
    _shown = manual ? level::manualRows(_level, _container.read(noteManualEditProvider)->state().ids, notes,
                                        folders)
                    : level::rows(_level, notes, folders);
    const std::optional<QString> selected =
        isExpanded(this) ? _container.read(selectedNoteProvider)->state() : std::nullopt;
    _model->setRows(levelShelfRows(_shown, manual, kListDockRoom + listBottomBars(this, _container)));
    _list->setSelectedKey(selected ? std::optional<QString>(LevelRow::noteKey(*selected)) : std::nullopt);
}

void NotebookScreen::showBody(QWidget* view) {
    showInShelfBody(_body, _fade, view);
}

void NotebookScreen::setBottom(bool manual) {
    if (_bottom && manual == _bottomIsManual) {
        placeBottom();
        return;
    }
    delete _bottom;
    _bottomIsManual = manual;
    if (manual) {
        const QPointer<NotebookScreen> self(this);
        _bottom = new ManualEditBar([this] { cancelNoteEdit(); },
                                    [this](QWidget* anchor) {
                                        const QPointer<NotebookScreen> self(this);
                                        runDetached(showPresetMenu(anchor, [self](NoteSortOrder order) {
                                            if (self) self->applyPreset(order);
                                        }));
                                    },
                                    [this] { confirmNoteEdit(); }, this);
    } else {
        AddSheetOptions options;
        if (!_level.isAll()) {
            options.notebookId = _level.notebookId;
            options.folderId = _level.folderId;
            const QPointer<NotebookScreen> self(this);
            options.onNewFolder = [self] {
                if (self)
                    runDetached(
                        createFolder(self, self->_container, self->_level.notebookId, self->_level.folderId));
            };
        }
        _bottom = makeAddDock(this, _container, std::move(options));
    }
    _bottom->show();
    placeBottom();
}

void NotebookScreen::placeBottom() {
    if (!_bottom) return;
    const int height = _bottom->sizeHint().height() > 0
                           ? qMax(_bottom->sizeHint().height(), _bottom->minimumHeight())
                           : kListDockRoom;
    const int raised = listBottomBars(this, _container);
    _bottom->setGeometry(0, this->height() - raised - height, width(), height);
    raiseAddDock(_bottom);
    if (auto* grain = findChild<GrainOverlay*>(QString(), Qt::FindDirectChildrenOnly)) grain->raise();
}

void NotebookScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeBottom();
}

void NotebookScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (std::exchange(_recorded, true)) return;
    // The selected card and the bars below the list depend on the layout.
    if (ShellScope* scope = ShellScope::of(this))
        connect(scope, &ShellScope::expandedChanged, this, [this] { render(); });
    // After the first frame: the library may reopen this notebook at the next launch.
    const QPointer<NotebookScreen> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->_container.read(launchPreferencesProvider)->recordLastNotebook(self->_level.notebookId);
    });
}

void NotebookScreen::openRow(int row) {
    const int index = row - 1;  // the top spacer
    if (index < 0 || index >= _shown.size() || isManualMode()) return;
    const LevelRow& shown = _shown[index];
    if (shown.kind == LevelRow::Kind::folder) {
        _container.read(appRouterProvider)->push(NotebookScreenArgs{_level.notebookId, shown.folder.id});
    } else if (shown.kind == LevelRow::Kind::note) {
        runDetached(
            openNote(this, _container, shown.note.id, level::navigationOrder(_level, currentNotes())));
    }
}

void NotebookScreen::openRowMenu(int row, QPoint windowPosition) {
    const int index = row - 1;  // the top spacer
    if (index < 0 || index >= _shown.size() || isManualMode()) return;
    const LevelRow& shown = _shown[index];
    if (shown.kind == LevelRow::Kind::folder)
        runDetached(showFolderMenu(this, _container, shown.folder, {}, QPointF(windowPosition)));
    else if (shown.kind == LevelRow::Kind::note)
        runDetached(showNoteMenu(this, _container, shown.note, QPointF(windowPosition)));
}

void NotebookScreen::openLevelMenu() {
    if (_level.isAll() || !_menuButton) return;
    const QPointer<NotebookScreen> self(this);
    if (_level.folderId) {
        // The folder this screen shows: when it moves or goes to the Trash, the screen closes.
        runDetached(
            openCurrentFolderMenu(_menuButton, _container, _level.notebookId, *_level.folderId, [self] {
                if (self) self->_container.read(appRouterProvider)->pop();
            }));
    } else {
        runDetached(openNotebookScreenMenu(_menuButton, _container, _level.notebookId, [self] {
            if (self) self->_container.read(appRouterProvider)->go(LibraryScreenArgs{});
        }));
    }
}

void NotebookScreen::openSortMenu() {
    const QPointer<NotebookScreen> self(this);
    runDetached(showListSortMenu(_sortButton, _container.read(noteSortProvider)->state(), !_level.isAll(),
                                 [self](NoteSort sort) {
                                     if (self) self->pickSort(sort);
                                 }));
}

void NotebookScreen::pickSort(NoteSort sort) {
    const auto controller = _container.read(noteSortProvider);
    if (sort == NoteSort::manual && controller->state().sort == NoteSort::manual && !_level.isAll()) {
        beginNoteEdit();
        return;
    }
    controller->select(sort);
}

void NotebookScreen::beginNoteEdit() {
    if (_level.isAll()) return;
    _container.read(noteManualEditProvider)
        ->begin(level::idsByPosition(_level, currentNotes()), _level.key());
}

void NotebookScreen::cancelNoteEdit() {
    _container.read(noteManualEditProvider)->end();
}

void NotebookScreen::confirmNoteEdit() {
    ProviderContainer* container = &_container;
    runDetached(confirmManualOrder(container->read(noteManualEditProvider), container->read(noteSortProvider),
                                   [container](QStringList ids) -> QCoro::Task<> {
                                       const auto repository =
                                           co_await container->future(noteRepositoryProvider);
                                       co_await repository->setNoteOrder(ids);
                                   }));
}

void NotebookScreen::applyPreset(NoteSortOrder order) {
    ProviderContainer* container = &_container;
    const NoteLevel level = _level;
    runDetached(reseedManualOrder(
        container->read(noteManualEditProvider), [container, level, order]() -> QCoro::Task<QStringList> {
            const auto repository = co_await container->future(noteRepositoryProvider);
            const QList<Note> notes =
                co_await repository->getNotesInNotebook(level.notebookId, order.ascending, order.sort);
            co_return level::navigationOrder(level, notes);
        }));
}

QStringList NotebookScreen::shownNoteIds() const {
    QStringList ids;
    for (const LevelRow& row : _shown)
        if (row.kind == LevelRow::Kind::note) ids << row.note.id;
    return ids;
}

void NotebookScreen::dropNote(int from, int to) {
    const auto edit = _container.read(noteManualEditProvider);
    if (!isManualMode()) return;
    if (const auto move = manualorder::idsMove(edit->state().ids, shownNoteIds(), from, to))
        edit->reorder(move->first, move->second);
}

void NotebookScreen::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), Theme::of(this).colors.paper);
}

}  // namespace vellis
