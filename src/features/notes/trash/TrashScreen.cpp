#include "features/notes/trash/TrashScreen.h"

#include "base/framework/RunDetached.h"
#include "core/data/notes/TrashRepository.h"
#include "features/notes/NoteScreens.h"
#include "features/notes/providers/NoteListProviders.h"
#include "features/notes/providers/NoteStoreProviders.h"
#include "features/notes/reading/HeaderButton.h"
#include "features/notes/shelf/PageBody.h"
#include "features/notes/trash/EmptyTrashButton.h"
#include "features/notes/trash/TrashTexts.h"
#include "features/shell/ConfirmPrompt.h"
#include "features/shell/SelectionState.h"
#include "router/AppRouterProvider.h"
#include "ui/theme/Theme.h"
#include "ui/theme/VellisIcons.h"
#include "ui/widgets/GrainOverlay.h"
#include "ui/widgets/PageStates.h"
#include "ui/widgets/PlainTextBlock.h"
#include "ui/widgets/SheetMenu.h"
#include "ui/widgets/Spinner.h"
#include "ui/widgets/TopScrollFade.h"
#include "ui/widgets/note/NoteCard.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace vellis {

namespace {

constexpr int kListEndSpace = 32;
constexpr int kRingDiameter = 20;

// The first error among the lists, in the order the body looks at them.
template <class... Lists>
const AsyncError* firstError(const Lists&... lists) {
    const AsyncError* found = nullptr;
    ((found = found ? found : (lists.hasError() ? &lists.error() : nullptr)), ...);
    return found;
}

template <class... Lists>
bool anyItems(const Lists&... lists) {
    return ((lists.valueOrNull() && !lists.valueOrNull()->isEmpty()) || ...);
}

}  // namespace

TrashScreen::TrashScreen(ProviderContainer& container, bool inPane, const Clock& clock, QWidget* parent)
    : QWidget(parent),
      _container(container),
      _inPane(inPane),
      _clock(clock),
      _notebooks(container, trashedNotebooksProvider, [this] { render(); }),
      _folders(container, trashedFoldersProvider, [this] { render(); }),
      _notes(container, trashProvider, [this] { render(); }),
      _outer(new QVBoxLayout(this)) {
    _outer->setContentsMargins(0, 0, 0, 0);
    _outer->setSpacing(0);
    _outer->addWidget(buildHeader());
    render();
    // As a page the trash lies under the film grain; the settings pane's host has its own.
    if (!_inPane) new GrainOverlay(this);
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

TrashScreen::~TrashScreen() = default;

QWidget* TrashScreen::buildHeader() {
    const VellisTheme theme = Theme::of(this);
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    const int pad = int(theme.space.sm);
    row->setContentsMargins(pad, pad, int(theme.space.md), pad);
    row->setSpacing(pad);
    auto* back = new HeaderButton(VellisIcons::back(), QString(), header);
    back->setAccessibleName(QStringLiteral("Back"));
    back->setObjectName(QStringLiteral("back"));
    connect(back, &QAbstractButton::clicked, this, &TrashScreen::close);
    row->addWidget(back);
    auto* title =
        new PlainTextBlock(QString::fromUtf8(trashtexts::title), theme.type.title, theme.colors.ink, header);
    connect(&Theme::instance(), &Theme::changed, title,
            [title, this] { title->setColor(Theme::of(this).colors.ink); });
    row->addWidget(title, 1, Qt::AlignVCenter);
    auto* empty = new EmptyTrashButton(header);
    connect(empty, &QAbstractButton::clicked, this,
            [this] { runDetached(emptyTrash(QPointer<TrashScreen>(this))); });
    row->addWidget(empty);
    _emptyButton = empty;
    _ring = new Spinner(kRingDiameter, 2, header);
    _ring->setObjectName(QStringLiteral("emptying"));
    row->addWidget(_ring, 0, Qt::AlignVCenter);
    return header;
}

QWidget* TrashScreen::emptyingRing() const {
    return _ring;
}

void TrashScreen::close() {
    if (_inPane) {
        _container.read(settingsPaneProvider)->pop();
        return;
    }
    const auto router = _container.read(appRouterProvider);
    if (router->canPop())
        router->pop();
    else
        router->go(LibraryScreenArgs{});
}

void TrashScreen::setEmptying(bool emptying) {
    _emptying = emptying;
    updateHeader();
}

void TrashScreen::updateHeader() {
    // Lists still loading or failed count as empty.
    const bool hasItems = anyItems(_notebooks.state(), _folders.state(), _notes.state());
    _emptyButton->setVisible(hasItems && !_emptying);
    _ring->setVisible(_emptying);
}

void TrashScreen::render() {
    updateHeader();
    const auto& notebooks = _notebooks.state();
    const auto& folders = _folders.state();
    const auto& notes = _notes.state();
    if (const AsyncError* error = firstError(notes, notebooks, folders)) {
        showBody(new ErrorView(error->message));
        return;
    }
    if (notebooks.isLoading() || folders.isLoading() || notes.isLoading()) {
        showBody(new LoadingView);
        return;
    }
    if (!anyItems(notebooks, folders, notes)) {
        showBody(new EmptyView(QString::fromUtf8(trashtexts::trashIsEmpty)));
        return;
    }
    showSections(*notebooks.valueOrNull(), *folders.valueOrNull(), *notes.valueOrNull());
}

void TrashScreen::showBody(QWidget* view) {
    replacePageBody(this, _outer, _body, view);
}

void TrashScreen::showSections(const QList<Notebook>& notebooks, const QList<TrashedFolder>& folders,
                               const QList<Note>& notes) {
    const VellisTheme theme = Theme::of(this);
    auto* previous = qobject_cast<TopScrollFade*>(_body.data());
    const int scrolled = previous ? previous->child()->verticalScrollBar()->value() : 0;

    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, int(theme.space.sm), 0, kListEndSpace);
    rows->setSpacing(0);

    const auto addHeading = [&](const char* text) {
        // In line with the cards' text.
        auto* band = new QWidget(list);
        auto* inset = new QHBoxLayout(band);
        inset->setContentsMargins(int(theme.space.lg), int(theme.space.lg), int(theme.space.lg),
                                  int(theme.space.xs));
        auto* heading =
            new PlainTextBlock(QString::fromUtf8(text), theme.type.label, theme.colors.muted, band);
        heading->setObjectName(QStringLiteral("heading"));
        inset->addWidget(heading);
        rows->addWidget(band);
    };
    const QPointer<TrashScreen> self(this);
    const auto addRow = [&](const TrashItem& item, const QString& secondLine, const QString& dateText) {
        const NoteCardContent content{item.name, secondLine, dateText, false, false};
        auto card = std::make_shared<QPointer<QWidget>>();
        NoteCardActions actions;
        actions.onTap = [self, card, item] { runDetached(openMenu(self, *card, item, std::nullopt)); };
        actions.onSecondaryTap = [self, card, item](QPoint windowPosition) {
            runDetached(openMenu(self, *card, item, QPointF(windowPosition)));
        };
        auto* row = new NoteCard(content, std::move(actions), nullptr, list);
        row->setObjectName(item.id);
        *card = row;
        rows->addWidget(row);
    };

    if (!notebooks.isEmpty()) {
        addHeading(trashtexts::notebooks);
        for (const Notebook& notebook : notebooks)
            addRow({TrashItemKind::notebook, notebook.id, notebook.name, notebook.noteCount},
                   trashNoteCount(notebook.noteCount), QString());
    }
    if (!folders.isEmpty()) {
        addHeading(trashtexts::folders);
        for (const TrashedFolder& trashed : folders)
            addRow({TrashItemKind::folder, trashed.folder.id, trashed.folder.name, trashed.noteCount},
                   trashNoteCount(trashed.noteCount), QString());
    }
    if (!notes.isEmpty()) {
        // Notes alone need no heading.
        if (!notebooks.isEmpty() || !folders.isEmpty()) addHeading(trashtexts::notes);
        const qint64 now = _clock.nowMs();
        for (const Note& note : notes)
            addRow({TrashItemKind::note, note.id, note.title, 0}, note.preview,
                   trashAge(note.deletedAt, now));
    }
    rows->addStretch(1);
    scroll->setWidget(list);
    list->setAutoFillBackground(false);
    auto* fade = new TopScrollFade(theme.colors.paper, scroll);
    connect(&Theme::instance(), &Theme::changed, fade,
            [fade, this] { fade->setColor(Theme::of(this).colors.paper); });
    showBody(fade);
    scroll->verticalScrollBar()->setValue(scrolled);
}

QList<NoteCard*> TrashScreen::rows() const {
    return _body ? _body->findChildren<NoteCard*>() : QList<NoteCard*>();
}

QStringList TrashScreen::headings() const {
    QStringList texts;
    if (!_body) return texts;
    for (auto* heading : _body->findChildren<PlainTextBlock*>(QStringLiteral("heading")))
        texts << heading->text();
    return texts;
}

QCoro::Task<> TrashScreen::openMenu(QPointer<TrashScreen> self, QPointer<QWidget> anchor, TrashItem item,
                                    std::optional<QPointF> position) {
    if (!self) co_return;
    QList<SheetMenuItem> entries;
    entries.append({VellisIcons::restore(), QString::fromUtf8(trashtexts::restore),
                    [self, item] { runDetached(restore(self, item)); }});
    entries.append({VellisIcons::trash(), QString::fromUtf8(trashtexts::deletePermanently),
                    [self, item] { runDetached(deleteForever(self, item)); }, true});
    QWidget* at = anchor ? anchor.data() : self.data();
    co_await showSheetMenu(at, std::move(entries), position);
}

QCoro::Task<> TrashScreen::restore(QPointer<TrashScreen> self, TrashItem item) {
    if (!self) co_return;
    const std::shared_ptr<TrashRepository> trash = co_await self->_container.future(trashRepositoryProvider);
    if (!self) co_return;
    switch (item.kind) {
        case TrashItemKind::note:
            co_await trash->restoreNote(item.id);
            break;
        case TrashItemKind::folder:
            co_await trash->restoreFolder(item.id);
            break;
        case TrashItemKind::notebook:
            co_await trash->restoreNotebook(item.id);
            break;
    }
}

QCoro::Task<> TrashScreen::deleteForever(QPointer<TrashScreen> self, TrashItem item) {
    if (!self) co_return;
    const TrashDeleteQuestion question = trashDeleteQuestion(item.kind, item.name, item.noteCount);
    const std::shared_ptr<ConfirmPrompt> prompt = self->_container.read(confirmPromptProvider);
    const std::optional<bool> answer = co_await prompt->ask(self, question.title, question.message,
                                                            QString::fromUtf8(trashtexts::deleteConfirm));
    if (answer != true || !self) co_return;
    const std::shared_ptr<TrashRepository> trash = co_await self->_container.future(trashRepositoryProvider);
    if (!self) co_return;
    switch (item.kind) {
        case TrashItemKind::note:
            co_await trash->deleteNote(item.id);
            break;
        case TrashItemKind::folder:
            co_await trash->deleteFolderPermanently(item.id);
            break;
        case TrashItemKind::notebook:
            co_await trash->deleteNotebook(item.id);
            break;
    }
}

QCoro::Task<> TrashScreen::emptyTrash(QPointer<TrashScreen> self) {
    if (!self) co_return;
    const std::shared_ptr<ConfirmPrompt> prompt = self->_container.read(confirmPromptProvider);
    const std::optional<bool> answer = co_await prompt->ask(self, QString::fromUtf8(trashtexts::emptyTitle),
                                                            QString::fromUtf8(trashtexts::emptyMessage),
                                                            QString::fromUtf8(trashtexts::emptyConfirm));
    if (answer != true || !self) co_return;
    const std::shared_ptr<TrashRepository> trash = co_await self->_container.future(trashRepositoryProvider);
    if (!self) co_return;
    self->setEmptying(true);
    std::exception_ptr failure;
    try {
        co_await trash->emptyTrash();
    } catch (...) {
        failure = std::current_exception();
    }
    if (self) self->setEmptying(false);
    // The application's handler of uncaught errors hears about it (runDetached logs it).
    if (failure) std::rethrow_exception(failure);
}

void TrashScreen::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), Theme::of(this).colors.paper);
}

}  // namespace vellis
