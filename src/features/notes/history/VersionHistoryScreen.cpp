#include "features/notes/history/VersionHistoryScreen.h"

#include "base/framework/RunDetached.h"
#include "core/data/notes/NoteRepository.h"
#include "core/data/notes/VersionRepository.h"
#include "features/notes/history/HistoryTexts.h"
#include "features/notes/history/StyleChip.h"
#include "features/notes/history/VersionLabels.h"
#include "features/notes/history/VersionRestoreBar.h"
#include "features/notes/history/VersionTile.h"
#include "features/notes/providers/NoteListProviders.h"
#include "features/notes/providers/NoteStoreProviders.h"
#include "features/notes/reading/HeaderButton.h"
#include "features/notes/shelf/PageBody.h"
#include "features/shell/ConfirmPrompt.h"
#include "features/shell/SelectionState.h"
#include "router/AppRouterProvider.h"
#include "ui/theme/Theme.h"
#include "ui/theme/VellisIcons.h"
#include "ui/widgets/GrainOverlay.h"
#include "ui/widgets/PageStates.h"
#include "ui/widgets/PlainTextBlock.h"
#include "ui/widgets/SideFlyout.h"
#include "ui/widgets/Toast.h"
#include "ui/widgets/note/NoteDocument.h"
#include "ui/widgets/note/SelectablePlainText.h"
#include "ui/widgets/note/SummaryCard.h"
#include "ui/widgets/note/TextSelectionArea.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace vellis {

namespace {

constexpr int kListEndSpace = 32;
constexpr int kRestoredToastMs = 1600;

QScrollArea* plainScrollArea() {
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    return scroll;
}

// The side panel's body: the version's title, its summary, and its blocks without tickable tasks.
QWidget* buildVersionContent(const NoteVersion& version, const VellisTheme& theme) {
    auto* scroll = plainScrollArea();
    auto* selection = new TextSelectionArea;
    auto* column = new QVBoxLayout(selection);
    const int side = int(theme.space.xl);
    column->setContentsMargins(side, int(theme.space.sm), side, side);
    column->setSpacing(int(theme.space.lg));
    column->addWidget(
        new SelectablePlainText(version.title, theme.type.display, theme.colors.ink, selection));
    if (!version.summary.isEmpty()) column->addWidget(new SummaryCard(version.summary, selection));
    column->addWidget(new NoteDocument(version.blocks, version.style == NoteStyle::prose, {},
                                       UrlOpener::system(), selection));
    column->addStretch(1);
    scroll->setWidget(selection);
    // The scroll area fills what it holds with the window colour; the panel's surface shows through.
    selection->setAutoFillBackground(false);
    return scroll;
}

QCoro::Task<> openVersionOf(QPointer<VersionHistoryScreen> self, QPointer<ProviderContainer> container,
                            QString noteId, NoteVersion version, QString title) {
    const VellisTheme theme = Theme::of(self);
    const NoteStyle style = version.style;
    const std::function<QWidget*()> body = [version, theme] { return buildVersionContent(version, theme); };
    const std::function<QList<QWidget*>()> actions = [style] {
        return QList<QWidget*>{new StyleChip(style)};
    };
    const std::function<QWidget*()> footer = [] { return new VersionRestoreBar; };
    const std::optional<QVariant> answer = co_await showSideFlyout(self, body, title, actions, footer);
    if (!answer || !answer->toBool() || !self || !container) co_return;

    const std::shared_ptr<VersionRepository> versions = co_await container->future(versionRepositoryProvider);
    const std::shared_ptr<NoteRepository> notes = co_await container->future(noteRepositoryProvider);
    co_await versions->restoreNoteVersion(noteId, version.id);
    // The store refuses a version of a note that has gone meanwhile: nothing was restored then.
    const std::optional<Note> restored = co_await notes->getNote(noteId);
    if (self) self->close();
    if (restored) showVellisToast(QString::fromUtf8(historytexts::restored), std::nullopt, kRestoredToastMs);
}

QCoro::Task<> clearVersionsOf(QPointer<VersionHistoryScreen> self, QPointer<ProviderContainer> container,
                              QString noteId) {
    const std::shared_ptr<ConfirmPrompt> prompt = container->read(confirmPromptProvider);
    const std::optional<bool> answer = co_await prompt->ask(self, QString::fromUtf8(historytexts::clearTitle),
                                                            QString::fromUtf8(historytexts::clearMessage),
                                                            QString::fromUtf8(historytexts::clear));
    if (answer != true || !self || !container) co_return;
    const std::shared_ptr<VersionRepository> versions = co_await container->future(versionRepositoryProvider);
    if (!self) co_return;
    co_await versions->clearNoteVersions(noteId);
}

}  // namespace

VersionHistoryScreen::VersionHistoryScreen(ProviderContainer& container, QString noteId, bool embedded,
                                           const Clock& clock, QTimeZone zone, QWidget* parent)
    : QWidget(parent),
      _container(container),
      _noteId(std::move(noteId)),
      _embedded(embedded),
      _clock(clock),
      _zone(std::move(zone)),
      _versions(container, noteVersionsProvider, _noteId, [this] { render(); }),
      _note(container, noteProvider, _noteId, [this] { render(); }),
      _outer(new QVBoxLayout(this)) {
    _outer->setContentsMargins(0, 0, 0, 0);
    _outer->setSpacing(0);
    _outer->addWidget(buildHeader());
    render();
    // Routed, the page lies under the film grain; in the reading pane the host has its own.
    if (!_embedded) new GrainOverlay(this);
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

VersionHistoryScreen::~VersionHistoryScreen() = default;

QWidget* VersionHistoryScreen::buildHeader() {
    const VellisTheme theme = Theme::of(this);
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    const int pad = int(theme.space.sm);
    row->setContentsMargins(pad, pad, pad, pad);
    row->setSpacing(pad);
    auto* back = new HeaderButton(VellisIcons::back(), QString(), header);
    back->setAccessibleName(QStringLiteral("Back"));
    back->setObjectName(QStringLiteral("back"));
    connect(back, &QAbstractButton::clicked, this, &VersionHistoryScreen::close);
    row->addWidget(back);
    auto* label = new PlainTextBlock(QString::fromUtf8(historytexts::heading), theme.type.label,
                                     theme.colors.muted, header);
    connect(&Theme::instance(), &Theme::changed, label,
            [label, this] { label->setColor(Theme::of(this).colors.muted); });
    row->addWidget(label, 1, Qt::AlignVCenter);
    auto* clear = new HeaderButton(QString(), QString::fromUtf8(historytexts::clear), header);
    clear->setObjectName(QStringLiteral("clear"));
    clear->setVisible(false);
    connect(clear, &QAbstractButton::clicked, this,
            [this] { runDetached(clearVersionsOf(this, &_container, _noteId)); });
    row->addWidget(clear);
    _clear = clear;
    return header;
}

void VersionHistoryScreen::close() {
    if (_embedded)
        _container.read(paneModeProvider)->set(PaneMode::read);
    else
        _container.read(appRouterProvider)->pop();
}

std::optional<QString> VersionHistoryScreen::currentTitle() const {
    const AsyncValue<std::optional<Note>> note = _note.state();
    const std::optional<Note>* loaded = note.valueOrNull();
    if (!loaded || !*loaded) return std::nullopt;
    return (*loaded)->title;
}

void VersionHistoryScreen::render() {
    const AsyncValue<QList<NoteVersion>> state = _versions.state();
    if (state.isLoading()) {
        // A refresh keeps what is shown until the new list arrives.
        if (!_body) showBody(new LoadingView);
        return;
    }
    if (state.hasError()) {
        _clear->setVisible(false);
        showBody(new ErrorView(state.error().message));
        return;
    }
    const QList<NoteVersion>& versions = *state.valueOrNull();
    _clear->setVisible(!versions.isEmpty());
    if (versions.isEmpty()) {
        showBody(new EmptyView(QString::fromUtf8(historytexts::noVersions)));
        return;
    }
    showTiles(versions);
}

void VersionHistoryScreen::showBody(QWidget* view) {
    replacePageBody(this, _outer, _body, view);
}

void VersionHistoryScreen::showTiles(const QList<NoteVersion>& versions) {
    const VellisTheme theme = Theme::of(this);
    const int scrolled = [this] {
        auto* previous = qobject_cast<QScrollArea*>(_body.data());
        return previous ? previous->verticalScrollBar()->value() : 0;
    }();
    auto* scroll = plainScrollArea();
    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    const int side = int(theme.space.lg);
    rows->setContentsMargins(side, int(theme.space.sm), side, kListEndSpace);
    rows->setSpacing(int(theme.space.sm));
    const std::optional<QString> current = currentTitle();
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(_clock.nowMs(), _zone);
    for (const NoteVersion& version : versions) {
        VersionTileContent content;
        content.stamp = versionStamp(version.createdAt, now, _zone);
        content.style = version.style;
        if (version.title != current) content.title = version.title;
        content.preview = versionPreview(version);
        auto* tile = new VersionTile(content, list);
        tile->setObjectName(version.id);
        const QString title = content.stamp.toUpper();
        connect(tile, &QAbstractButton::clicked, this, [this, version, title] {
            runDetached(openVersionOf(this, &_container, _noteId, version, title));
        });
        rows->addWidget(tile);
    }
    rows->addStretch(1);
    scroll->setWidget(list);
    list->setAutoFillBackground(false);
    showBody(scroll);
    scroll->verticalScrollBar()->setValue(scrolled);
}

QList<VersionTile*> VersionHistoryScreen::tiles() const {
    return _body ? _body->findChildren<VersionTile*>() : QList<VersionTile*>();
}

void VersionHistoryScreen::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), Theme::of(this).colors.paper);
}

}  // namespace vellis
