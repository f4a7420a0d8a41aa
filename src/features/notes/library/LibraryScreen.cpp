#include "features/notes/library/LibraryScreen.h"

#include "base/framework/InterfacePreferenceProviders.h"
#include "base/framework/RunDetached.h"
#include "core/data/notes/NotebookRepository.h"
#include "features/account/providers/SyncProviders.h"
#include "features/capture/downloads/ModelDownloadBanner.h"
#include "features/capture/downloads/ModelDownloadController.h"
#include "features/capture/downloads/ModelDownloadPrompts.h"
#include "features/capture/downloads/ModelPromptController.h"
#include "features/capture/providers/ModelProviders.h"
#include "features/notes/NoteScreens.h"
#include "features/notes/library/AddDockSlot.h"
#include "features/notes/library/LaunchShelf.h"
#include "features/notes/library/LibraryTexts.h"
#include "features/notes/library/SyncBanner.h"
#include "features/notes/manual/ListSortMenus.h"
#include "features/notes/manual/ManualEditBar.h"
#include "features/notes/manual/ManualOrder.h"
#include "features/notes/manual/ManualOrderSteps.h"
#include "features/notes/menus/NoteMenus.h"
#include "features/notes/menus/NotebookActions.h"
#include "features/notes/player/AudioPlayerProviders.h"
#include "features/notes/providers/FolderImportBanner.h"
#include "features/notes/providers/FolderImportProviders.h"
#include "features/notes/providers/NoteListProviders.h"
#include "features/notes/providers/NoteStoreProviders.h"
#include "features/notes/providers/SortProviders.h"
#include "features/notes/reading/HeaderButton.h"
#include "features/notes/shelf/ListBottomSpace.h"
#include "features/notes/shelf/ShelfBody.h"
#include "features/notes/shelf/ShelfListModel.h"
#include "features/notes/shelf/ShelfListView.h"
#include "features/settings/SettingsScreens.h"
#include "features/settings/kit/EntryWatch.h"
#include "features/settings/kit/SettingsPip.h"
#include "features/shell/ShellScope.h"
#include "features/shell/update/UpdateNudgeController.h"
#include "router/AppRouterProvider.h"
#include "ui/theme/Theme.h"
#include "ui/theme/VellisIcons.h"
#include "ui/widgets/GrainOverlay.h"
#include "ui/widgets/PageStates.h"
#include "ui/widgets/TopScrollFade.h"
#include "ui/widgets/VellisSearchField.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace vellis {

namespace {

const QString kAllNotesKey = QStringLiteral("all");

// "Vellis" with its full stop in the accent colour.
class Wordmark : public QWidget {
public:
    explicit Wordmark(QWidget* parent) : QWidget(parent) {
        setAccessibleName(QString::fromUtf8(librarytexts::wordmark));
        connect(&Theme::instance(), &Theme::changed, this, [this] {
            updateGeometry();
            update();
        });
    }
    QSize sizeHint() const override {
        const VellisTheme theme = Theme::of(this);
        const QFontMetricsF metrics(font(theme));
        return {int(std::ceil(metrics.horizontalAdvance(QString::fromUtf8(librarytexts::wordmark) + u'.'))),
                int(std::ceil(metrics.height()))};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const VellisTheme theme = Theme::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        const QFont shown = font(theme);
        painter.setFont(shown);
        const QString name = QString::fromUtf8(librarytexts::wordmark);
        const double nameWidth = QFontMetricsF(shown).horizontalAdvance(name);
        painter.setPen(theme.colors.ink);
        painter.drawText(QRectF(0, 0, nameWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, name);
        painter.setPen(theme.colors.accent);
        painter.drawText(QRectF(nameWidth, 0, width() - nameWidth, height()),
                         Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("."));
    }

private:
    static QFont font(const VellisTheme& theme) {
        return theme.type.display.font(Theme::instance().textScale());
    }
};

ShelfRow spacer(const QString& key, int height) {
    ShelfRow row;
    row.key = key;
    row.height = height;
    return row;
}

}  // namespace

LibraryScreen::LibraryScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent),
      _container(container),
      _watch(new EntryWatch(
          container, [this] { refresh(); }, this)),
      _sortButton(new HeaderButton(VellisIcons::sort(), QString(), this)),
      _settingsButton(new HeaderButton(VellisIcons::settings(), QString(), this)),
      _pip(new SettingsPip(_settingsButton)),
      _syncBanner(new SyncBanner(container.read(syncControllerProvider), this)),
      _body(new QWidget(this)),
      _model(new ShelfListModel(this)),
      _list(new ShelfListView) {
    const VellisTheme theme = Theme::of(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(int(theme.space.lg), int(theme.space.md), int(theme.space.sm),
                            int(theme.space.sm));
    row->setSpacing(int(theme.space.xs));
    row->addWidget(new Wordmark(header));
    row->addStretch(1);
    _sortButton->setParent(header);
    _sortButton->setAccessibleName(QStringLiteral("Sort"));
    _settingsButton->setParent(header);
    _settingsButton->setAccessibleName(QStringLiteral("Settings"));
    row->addWidget(_sortButton);
    row->addWidget(_settingsButton);
    connect(_sortButton, &QAbstractButton::clicked, this, &LibraryScreen::openSortMenu);
    connect(_settingsButton, &QAbstractButton::clicked, this, &LibraryScreen::openSettings);
    column->addWidget(header);

    auto* searchSlot = new QWidget(this);
    auto* searchRow = new QVBoxLayout(searchSlot);
    searchRow->setContentsMargins(int(theme.space.lg), 0, int(theme.space.lg), int(theme.space.sm));
    ProviderContainer* owner = &container;
    searchRow->addWidget(new VellisSearchField(
        QString::fromUtf8(librarytexts::searchAll),
        [owner] { owner->read(appRouterProvider)->push(SearchScreenArgs{}); }, searchSlot));
    column->addWidget(searchSlot);
    column->addWidget(new ModelDownloadBanner(container, this));
    column->addWidget(new FolderImportBanner(container.read(folderImportControllerProvider), this));
    column->addWidget(_syncBanner);

    auto* bodyLayout = new QVBoxLayout(_body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    _list->setModel(_model);
    _fade = new TopScrollFade(theme.colors.paper, _list, _body);
    bodyLayout->addWidget(_fade);
    column->addWidget(_body, 1);
    connect(_list, &ShelfListView::tapped, this, &LibraryScreen::openRow);
    connect(_list, &ShelfListView::secondaryTapped, this, &LibraryScreen::openRowMenu);
    connect(_list, &ShelfListView::moved, this, &LibraryScreen::dropNotebook);
    connect(container.read(audioPlayerControllerProvider).get(), &StateNotifier::changed, this,
            &LibraryScreen::refresh);
    connect(&Theme::instance(), &Theme::changed, this, [this] {
        _fade->setColor(Theme::of(this).colors.paper);
        update();
    });
    refresh();
    new GrainOverlay(this);
}

LibraryScreen::~LibraryScreen() = default;

bool LibraryScreen::isManualMode() const {
    return _container.read(notebookManualEditProvider)->state().active;
}

bool LibraryScreen::showsUpdatePip() const {
    return !_pip->isHidden();
}

void LibraryScreen::refresh() {
    _pip->setVisible(_watch->holder(updateNudgeControllerProvider)->state().showHint);
    _pip->move(_settingsButton->width() - _pip->sizeHint().width(), 0);
    _watch->holder(notebookSortProvider);
    _watch->holder(notebookManualEditProvider);
    const AsyncValue<QList<Notebook>> notebooks = _watch->async(notebooksProvider);
    const AsyncValue<int> count = _watch->async(allNotesCountProvider);
    if (notebooks.isLoading()) {
        showBody(new LoadingView);
    } else if (notebooks.hasError()) {
        showBody(new ErrorView(notebooks.error().message));
    } else {
        showBody(nullptr);
        _notebooks = *notebooks.valueOrNull();
        renderShelf(_notebooks, count.hasValue() ? *count.valueOrNull() : 0);
    }
    setBottom(isManualMode());
    followModels();
}

void LibraryScreen::renderShelf(const QList<Notebook>& notebooks, int allCount) {
    const ManualEditState& edit = _container.read(notebookManualEditProvider)->state();
    QList<Notebook> shown;
    if (edit.active) {
        for (const QString& id : edit.ids) {
            const auto found = std::find_if(notebooks.begin(), notebooks.end(),
                                            [&](const Notebook& notebook) { return notebook.id == id; });
            if (found != notebooks.end()) shown << *found;
        }
    } else {
        shown = notebooks;
    }
    QList<ShelfRow> rows;
    rows << spacer(QStringLiteral("top"), kListTopRoom);
    ShelfRow all;
    all.kind = ShelfRow::Kind::entry;
    all.key = kAllNotesKey;
    all.icon = VellisIcons::layers();
    all.label = QString::fromUtf8(librarytexts::allNotes);
    all.count = QString::number(allCount);
    rows << all;
    ShelfRow heading;
    heading.kind = ShelfRow::Kind::heading;
    heading.key = QStringLiteral("heading");
    heading.label = QString::fromUtf8(librarytexts::notebooksHeading);
    rows << heading;
    _shownIds.clear();
    for (const Notebook& notebook : shown) {
        ShelfRow row;
        row.kind = ShelfRow::Kind::entry;
        row.key = QStringLiteral("notebook:") + notebook.id;
        row.icon = VellisIcons::book();
        row.label = notebook.name;
        row.count = QString::number(notebook.noteCount);
        row.draggable = edit.active;
        rows << row;
        _shownIds << notebook.id;
    }
    rows << spacer(QStringLiteral("bottom"), kListDockRoom + listBottomBars(this, _container));
    _model->setRows(std::move(rows));
}

void LibraryScreen::showBody(QWidget* view) {
    showInShelfBody(_body, _fade, view);
}

void LibraryScreen::setBottom(bool manual) {
    if (_bottom && manual == _bottomIsManual) {
        placeBottom();
        return;
    }
    delete _bottom;
    _bottomIsManual = manual;
    if (manual) {
        _bottom = new ManualEditBar([this] { cancelNotebookEdit(); },
                                    [this](QWidget* anchor) {
                                        const QPointer<LibraryScreen> self(this);
                                        runDetached(showPresetMenu(anchor, [self](NoteSortOrder order) {
                                            if (self) self->applyPreset(order);
                                        }));
                                    },
                                    [this] { confirmNotebookEdit(); }, this);
    } else {
        // New notes go to a notebook the sheet chooses.
        AddSheetOptions options;
        const QPointer<LibraryScreen> self(this);
        options.onNewNotebook = [self] {
            if (self) runDetached(createNotebook(self, self->_container));
        };
        _bottom = makeAddDock(this, _container, std::move(options));
    }
    _bottom->show();
    placeBottom();
}

void LibraryScreen::placeBottom() {
    if (!_bottom) return;
    const int height = qMax(_bottom->sizeHint().height(), _bottom->minimumHeight());
    const int raised = listBottomBars(this, _container);
    _bottom->setGeometry(0, this->height() - raised - height, width(), height);
    raiseAddDock(_bottom);
    if (auto* grain = findChild<GrainOverlay*>(QString(), Qt::FindDirectChildrenOnly)) grain->raise();
}

void LibraryScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeBottom();
    _pip->move(_settingsButton->width() - _pip->sizeHint().width(), 0);
}

void LibraryScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (std::exchange(_shown, true)) return;
    // The bars below the list depend on the layout.
    if (ShellScope* scope = ShellScope::of(this))
        connect(scope, &ShellScope::expandedChanged, this, [this] { refresh(); });
    const QPointer<LibraryScreen> self(this);
    ProviderContainer* container = &_container;
    // After the first frame.
    QTimer::singleShot(0, this, [self, container] {
        if (self) runDetached(maybeOpenLaunchShelf(self, container));
    });
}

QCoro::Task<> LibraryScreen::maybeOpenLaunchShelf(QPointer<LibraryScreen> self,
                                                  ProviderContainer* container) {
    const auto flag = container->read(launchShelfTriedProvider);
    if (flag->tried) co_return;
    // Before the wait: a second library page built meanwhile does not try again.
    flag->tried = true;
    const std::optional<QString> target = container->read(launchPreferencesProvider)->resolveLaunchTarget();
    if (!target) co_return;
    if (*target != kAllNotesKey) {
        const QList<Notebook> notebooks = co_await container->future(notebooksProvider);
        const bool live = std::any_of(notebooks.begin(), notebooks.end(),
                                      [&](const Notebook& notebook) { return notebook.id == *target; });
        if (!live) co_return;
    }
    if (!self) co_return;
    container->read(appRouterProvider)->push(NotebookScreenArgs{*target, std::nullopt});
}

void LibraryScreen::followModels() {
    const AsyncValue<bool> models = _watch->async(modelsAvailableProvider);
    if (!models.hasValue() || _modelsHandled) return;
    _modelsHandled = true;
    if (!*models.valueOrNull())
        runDetached(maybePromptModelDownload(QPointer<LibraryScreen>(this), &_container));
}

QCoro::Task<> LibraryScreen::maybePromptModelDownload(QPointer<LibraryScreen> self,
                                                      ProviderContainer* container) {
    const auto prompt = container->read(modelPromptShownProvider);
    if (prompt->wasPrompted()) co_return;
    prompt->markShown();
    // The prompt describes the models by the device's memory.
    co_await container->future(deviceRamProvider);
    if (!self) co_return;
    co_await showModelDownloadPrompt(self, *container);
}

void LibraryScreen::openRowMenu(int row, QPoint windowPosition) {
    if (row < 0 || row >= _model->rowCount() || isManualMode()) return;
    const QString key = _model->at(row).key;
    if (!key.startsWith(QStringLiteral("notebook:"))) return;
    runDetached(openNotebookRowMenu(this, key.mid(int(qstrlen("notebook:"))), QPointF(windowPosition)));
}

QCoro::Task<> LibraryScreen::openNotebookRowMenu(QPointer<LibraryScreen> self, QString notebookId,
                                                 QPointF windowPosition) {
    if (!self) co_return;
    const QList<Notebook> notebooks = co_await self->_container.future(notebooksProvider);
    if (!self) co_return;
    for (const Notebook& notebook : notebooks) {
        if (notebook.id != notebookId) continue;
        co_await showNotebookMenu(self, self->_container, notebook, NotebookMenuPlace::libraryRow, {},
                                  windowPosition);
        co_return;
    }
}

void LibraryScreen::openRow(int row) {
    if (row < 0 || row >= _model->rowCount()) return;
    const ShelfRow& shown = _model->at(row);
    if (shown.key == kAllNotesKey) {
        _container.read(appRouterProvider)->push(NotebookScreenArgs{kAllNotesKey, std::nullopt});
    } else if (shown.key.startsWith(QStringLiteral("notebook:")) && !isManualMode()) {
        _container.read(appRouterProvider)
            ->push(NotebookScreenArgs{shown.key.mid(int(qstrlen("notebook:"))), std::nullopt});
    }
}

void LibraryScreen::openSettings() {
    const auto router = _container.read(appRouterProvider);
    if (isExpanded(this))
        router->go(SettingsHubScreenArgs{});
    else
        router->push(SettingsHubScreenArgs{});
}

void LibraryScreen::openSortMenu() {
    const QPointer<LibraryScreen> self(this);
    runDetached(showListSortMenu(_sortButton, _container.read(notebookSortProvider)->state(), true,
                                 [self](NoteSort sort) {
                                     if (self) self->pickSort(sort);
                                 }));
}

void LibraryScreen::pickSort(NoteSort sort) {
    const auto controller = _container.read(notebookSortProvider);
    if (sort == NoteSort::manual && controller->state().sort == NoteSort::manual) {
        beginNotebookEdit();
        return;
    }
    controller->select(sort);
}

void LibraryScreen::beginNotebookEdit() {
    QList<const Notebook*> byPosition;
    for (const Notebook& notebook : _notebooks) byPosition << &notebook;
    // Equal positions keep their list order.
    std::sort(byPosition.begin(), byPosition.end(), [](const Notebook* a, const Notebook* b) {
        return a->position != b->position ? a->position < b->position : a < b;
    });
    QStringList ids;
    for (const Notebook* notebook : byPosition) ids << notebook->id;
    _container.read(notebookManualEditProvider)->begin(ids, std::nullopt);
}

void LibraryScreen::cancelNotebookEdit() {
    _container.read(notebookManualEditProvider)->end();
}

void LibraryScreen::confirmNotebookEdit() {
    ProviderContainer* container = &_container;
    runDetached(
        confirmManualOrder(container->read(notebookManualEditProvider), container->read(notebookSortProvider),
                           [container](QStringList ids) -> QCoro::Task<> {
                               const auto notebooks = co_await container->future(notebookRepositoryProvider);
                               co_await notebooks->setNotebookOrder(ids);
                           }));
}

void LibraryScreen::applyPreset(NoteSortOrder order) {
    ProviderContainer* container = &_container;
    runDetached(reseedManualOrder(
        container->read(notebookManualEditProvider), [container, order]() -> QCoro::Task<QStringList> {
            const auto repository = co_await container->future(notebookRepositoryProvider);
            const QList<Notebook> notebooks = co_await repository->getNotebooks(order.ascending, order.sort);
            QStringList ids;
            for (const Notebook& notebook : notebooks) ids << notebook.id;
            co_return ids;
        }));
}

void LibraryScreen::dropNotebook(int from, int to) {
    const auto edit = _container.read(notebookManualEditProvider);
    if (!edit->state().active) return;
    if (const auto move = manualorder::idsMove(edit->state().ids, _shownIds, from, to))
        edit->reorder(move->first, move->second);
}

void LibraryScreen::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), Theme::of(this).colors.paper);
}

}  // namespace vellis
