#include "features/notes/reading/NoteReadingPane.h"

#include "base/framework/AppPaths.h"
#include "base/framework/RunDetached.h"
#include "base/framework/RunOnWorker.h"
#include "core/pipeline/audio/PendingSourceAudio.h"
#include "features/capture/CaptureController.h"
#include "features/capture/CaptureInPaneController.h"
#include "features/notes/menus/ReadingNoteMenu.h"
#include "features/notes/player/AudioPlayerProviders.h"
#include "features/notes/player/RecordingSection.h"
#include "features/notes/player/RecordingSourcesProvider.h"
#include "features/notes/providers/NoteListProviders.h"
#include "features/notes/reading/FadingRule.h"
#include "features/notes/reading/FormatToggle.h"
#include "features/notes/reading/HeaderButton.h"
#include "features/notes/reading/PendingNotice.h"
#include "features/notes/reading/ReadingPaneActions.h"
#include "features/notes/reading/ReadingTexts.h"
#include "features/shell/SelectionState.h"
#include "features/shell/ShellScope.h"
#include "router/AppRouterProvider.h"
#include "ui/theme/Theme.h"
#include "ui/theme/VellisIcons.h"
#include "ui/widgets/BottomBars.h"
#include "ui/widgets/PageStates.h"
#include "ui/widgets/TopScrollFade.h"
#include "ui/widgets/note/LazyBlockColumn.h"
#include "ui/widgets/note/SelectablePlainText.h"
#include "ui/widgets/note/SummaryCard.h"
#include "ui/widgets/note/TextSelectionArea.h"

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace vellis {

namespace {

constexpr int kEntryFadeMs = 420;
constexpr int kEntryRiseMs = 460;
constexpr int kEntryRise = 12;
constexpr int kBodyEndSpace = 40;

bool captureRunning(const CaptureState& state) {
    switch (state.stage) {
        case CaptureStage::preparing:
        case CaptureStage::done:
        case CaptureStage::error:
            return false;
        default:
            return true;
    }
}

}  // namespace

NoteReadingPane::NoteReadingPane(ProviderContainer& container, QString noteId, bool showBack, bool embedded,
                                 QWidget* parent)
    : QWidget(parent),
      _container(container),
      _noteId(std::move(noteId)),
      _showBack(showBack),
      _embedded(embedded),
      _actions(std::make_shared<ReadingPaneActions>(container, this, embedded)),
      _noteWatch(container, noteProvider, _noteId, [this] { render(); }),
      _outer(new QVBoxLayout(this)) {
    setFocusPolicy(Qt::StrongFocus);
    _outer->setContentsMargins(0, 0, 0, 0);
    _outer->setSpacing(0);
    _outer->addWidget(buildHeader());
    const auto player = _container.read(audioPlayerControllerProvider);
    _playerHoldsNote = player->state().id.has_value();
    connect(player.get(), &StateNotifier::changed, this, &NoteReadingPane::followPlayer);
    render();
}

void NoteReadingPane::followPlayer() {
    const bool holds = _container.read(audioPlayerControllerProvider)->state().id.has_value();
    if (holds == _playerHoldsNote) return;
    _playerHoldsNote = holds;
    if (_bottomSpace) _bottomSpace->setFixedHeight(bottomSpace());
}

NoteReadingPane::~NoteReadingPane() = default;

QWidget* NoteReadingPane::buildHeader() {
    const VellisTheme theme = Theme::of(this);
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    const int pad = int(theme.space.sm);
    row->setContentsMargins(pad, pad, pad, 0);
    row->setSpacing(int(theme.space.xs));
    if (_showBack) {
        auto* back = new HeaderButton(VellisIcons::back(), QString(), header);
        back->setAccessibleName(QStringLiteral("Back"));
        back->setObjectName(QStringLiteral("back"));
        connect(back, &QAbstractButton::clicked, this, [this] { _container.read(appRouterProvider)->pop(); });
        row->addWidget(back);
    }
    row->addStretch(1);
    auto* edit = new HeaderButton(QString(), QString::fromUtf8(readingtexts::edit), header);
    edit->setObjectName(QStringLiteral("edit"));
    connect(edit, &QAbstractButton::clicked, this, [this] {
        if (_note) _actions->startEdit(*_note);
    });
    row->addWidget(edit);
    // The note menu opens from here.
    auto* menu = new HeaderButton(VellisIcons::dots(), QString(), header);
    menu->setObjectName(QStringLiteral("menu"));
    menu->setAccessibleName(QStringLiteral("Note menu"));
    connect(menu, &QAbstractButton::clicked, this, [this, menu] {
        if (_note)
            runDetached(
                showReadingNoteMenu(menu, ReadingMenuHost{this, &_container, _embedded, _actions}, *_note));
    });
    row->addWidget(menu);
    header->setObjectName(QStringLiteral("header"));
    _noteControls = {edit, menu};
    setNoteControlsVisible(false);
    return header;
}

// The back button stays in every state, so a routed page of a missing note can still be left;
// editing and the menu need a note.
void NoteReadingPane::setNoteControlsVisible(bool visible) {
    for (QWidget* control : std::as_const(_noteControls)) control->setVisible(visible);
    findChild<QWidget*>(QStringLiteral("header"))->setVisible(visible || _showBack);
}

QString NoteReadingPane::metaLine() const {
    return _meta && _meta->isVisibleTo(this) ? _meta->text() : QString();
}

void NoteReadingPane::render() {
    const AsyncValue<std::optional<Note>> state = _noteWatch.state();
    if (state.isLoading()) {
        // A refresh keeps showing what it showed (the note, its absence, an error) until the new
        // read arrives; only the first read shows the spinner.
        if (!_body) showPlaceholder(new LoadingView);
        return;
    }
    if (state.hasError()) {
        showPlaceholder(new ErrorView(state.error().message));
        return;
    }
    const std::optional<Note>& note = *state.valueOrNull();
    if (!note) {
        showPlaceholder(new EmptyView(QString::fromUtf8(readingtexts::noteNotFound)));
        if (_embedded) releaseSelection();
        return;
    }
    showNote(*note);
}

// The wide layout shows the empty reading pane, not a note that is gone: trashed or deleted from a
// list, its own menu or another device. Only a selection that still names this note is let go; the
// host then replaces this pane.
void NoteReadingPane::releaseSelection() {
    const auto selected = _container.read(selectedNoteProvider);
    if (selected->state() == _noteId) selected->clear();
}

void NoteReadingPane::showPlaceholder(QWidget* view) {
    _note.reset();
    setNoteControlsVisible(false);
    if (_body) {
        _outer->removeWidget(_body);
        _body->hide();
        _body->deleteLater();
    }
    _reading = nullptr;
    _body = view;
    _outer->addWidget(view, 1);
}

void NoteReadingPane::showNote(const Note& note) {
    _note = note;
    setNoteControlsVisible(true);
    if (!_reading) buildReadingView();
    const int scrolled = _scroll->verticalScrollBar()->value();
    fillColumn(note);
    watchPlace(note);
    _scroll->verticalScrollBar()->setValue(scrolled);
    if (!std::exchange(_entryPlayed, true)) playEntryAnimation();
    emit noteShown();
}

void NoteReadingPane::buildReadingView() {
    if (_body) {
        _outer->removeWidget(_body);
        _body->hide();
        _body->deleteLater();
    }
    _scroll = new QScrollArea;
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    _scroll->viewport()->setAutoFillBackground(false);
    _scroll->viewport()->installEventFilter(this);
    _selection = new TextSelectionArea;
    auto* centre = new QHBoxLayout(_selection);
    const int side = int(Theme::of(this).space.xl);
    centre->setContentsMargins(side, 0, side, 0);
    centre->addStretch(1);
    // The reading column: centred, at most the reading measure wide (fitColumn).
    _column = new QWidget(_selection);
    _column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    centre->addWidget(_column, 1000);
    centre->addStretch(1);
    _scroll->setWidget(_selection);
    _selection->setAutoFillBackground(false);
    auto* fade = new TopScrollFade(Theme::of(this).colors.paper, _scroll);
    connect(&Theme::instance(), &Theme::changed, fade,
            [fade, this] { fade->setColor(Theme::of(this).colors.paper); });
    _reading = fade;
    _body = fade;
    _outer->addWidget(fade, 1);
}

void NoteReadingPane::fillColumn(const Note& note) {
    auto* column = static_cast<QVBoxLayout*>(_column->layout());
    const QPointer<LazyBlockColumn> previousBlocks = _blocks;
    // The previous build's views go after this event: a task tick may be rebuilding from inside.
    while (QLayoutItem* item = column->takeAt(0)) {
        if (QWidget* old = item->widget()) {
            old->hide();
            old->deleteLater();
        }
        delete item;
    }
    _meta = nullptr;
    _notice = nullptr;
    const VellisTheme theme = Theme::of(this);
    fitColumn();

    auto* head = new QWidget(_column);
    auto* rows = new QVBoxLayout(head);
    rows->setContentsMargins(0, int(theme.space.lg), 0, int(theme.space.lg));
    rows->setSpacing(int(theme.space.md));
    _meta = new SelectablePlainText(QString(), theme.type.label, theme.colors.muted, head);
    _meta->setVisible(false);
    rows->addWidget(_meta);
    rows->addWidget(new SelectablePlainText(note.title, theme.type.display, theme.colors.ink, head));
    if (!note.dateLabel.isEmpty())
        rows->addWidget(new SelectablePlainText(note.dateLabel, theme.type.ui, theme.colors.muted, head));
    rows->addWidget(new RecordingSection(note, _container.read(audioPlayerControllerProvider),
                                         recordingSourcesFrom(_container), head));
    if (note.pending) {
        const bool hasTranscript = note.rawTranscript && !note.rawTranscript->trimmed().isEmpty();
        // Until the check answers, a recording or a backup counts as there.
        const PendingNotice::Kind kind = hasTranscript ? PendingNotice::Kind::finishFromTranscript
                                         : (note.audioPath || note.audioBackupId)
                                             ? PendingNotice::Kind::generateFromAudio
                                             : PendingNotice::Kind::noSavedAudio;
        const QPointer<NoteReadingPane> self(this);
        _notice = new PendingNotice(
            kind,
            [self] {
                if (!self || !self->_note || !self->_notice) return;
                const Note shown = *self->_note;
                if (self->_notice->kind() == PendingNotice::Kind::finishFromTranscript)
                    runDetached(self->_actions->startRegenerate(shown, shown.style, false, false));
                else
                    runDetached(self->_actions->generateFromAudio(shown));
            },
            head);
        rows->addWidget(_notice);
        if (!hasTranscript) checkRecoverableAudio(note);
    }
    rows->addWidget(new FadingRule(head));
    if (!note.summary.isEmpty()) rows->addWidget(new SummaryCard(note.summary, head));
    if (note.rawTranscript && !note.pending) {
        const QPointer<NoteReadingPane> self(this);
        rows->addWidget(new FormatToggle(
            note.style,
            [self](NoteStyle style) {
                if (self && self->_note) runDetached(self->_actions->setStyle(*self->_note, style));
            },
            head));
    }
    column->addWidget(head);

    const QPointer<NoteReadingPane> self(this);
    const QString noteId = note.id;
    TaskToggle onToggle = [self, noteId](const QString& blockId, bool ticked) {
        if (self) runDetached(self->_actions->toggleTask(noteId, blockId, ticked));
    };
    _blocks = new LazyBlockColumn(note.blocks, note.style == NoteStyle::prose, onToggle, UrlOpener::system(),
                                  _column);
    // The refreshed note keeps the heights measured so far, and so its scroll position.
    if (previousBlocks) _blocks->adoptHeights(*previousBlocks);
    _blocks->followScrolling(_scroll);
    column->addWidget(_blocks);
    _bottomSpace = new QWidget(_column);
    _bottomSpace->setObjectName(QStringLiteral("bottomSpace"));
    _bottomSpace->setFixedHeight(bottomSpace());
    column->addWidget(_bottomSpace);
    column->addStretch(1);
}

void NoteReadingPane::fitColumn() {
    if (!_scroll || !_column) return;
    const double available = _scroll->viewport()->width() - 2 * Theme::of(this).space.xl;
    _column->setMaximumWidth(int(readingMeasure(this, qMax(1.0, available))));
}

bool NoteReadingPane::eventFilter(QObject* watched, QEvent* event) {
    // The type first: a scroll area being destroyed still sends its viewport events here.
    if (event->type() == QEvent::Resize && _scroll && watched == _scroll->viewport()) fitColumn();
    return QWidget::eventFilter(watched, event);
}

int NoteReadingPane::bottomSpace() const {
    const bool inPane = _container.read(captureInPaneProvider)->state().has_value();
    const bool capturing = captureRunning(_container.read(captureControllerProvider)->state());
    return bottomBarsInset(_playerHoldsNote, captureMiniBarVisible(false, inPane, capturing)) + kBodyEndSpace;
}

void NoteReadingPane::watchPlace(const Note& note) {
    if (note.notebookId == _watchedNotebookId && _notebookNameWatch) {
        updateMetaLine();
        return;
    }
    _watchedNotebookId = note.notebookId;
    _notebookNameWatch = std::make_unique<FamilyEntryWatch<QString, QString>>(
        _container, notebookNameProvider, note.notebookId, [this] { updateMetaLine(); });
    _foldersWatch = std::make_unique<FamilyEntryWatch<QList<Folder>, QString>>(
        _container, foldersProvider, note.notebookId, [this] { updateMetaLine(); });
    updateMetaLine();
}

void NoteReadingPane::updateMetaLine() {
    if (!_meta || !_note) return;
    QStringList parts;
    if (_notebookNameWatch) {
        const auto name = _notebookNameWatch->state();
        if (const QString* loaded = name.valueOrNull(); loaded && !loaded->isEmpty()) parts << *loaded;
    }
    if (_foldersWatch && _note->folderId) {
        const auto folders = _foldersWatch->state();
        if (const QList<Folder>* list = folders.valueOrNull()) {
            for (const Folder& folder : *list)
                if (folder.id == *_note->folderId && !folder.name.isEmpty()) parts << folder.name;
        }
    }
    const QString line = parts.join(QString::fromUtf8(readingtexts::metaSeparator)).toUpper();
    _meta->setText(line);
    _meta->setVisible(!line.isEmpty());
}

void NoteReadingPane::checkRecoverableAudio(const Note& note) {
    const int check = ++_recoverableCheck;
    if (note.audioBackupId || !note.audioPath) {
        if (_notice)
            _notice->setKind(note.audioBackupId ? PendingNotice::Kind::generateFromAudio
                                                : PendingNotice::Kind::noSavedAudio);
        return;
    }
    const QPointer<NoteReadingPane> self(this);
    runDetached(
        [](QPointer<NoteReadingPane> self, int check, QString audioPath, QString dataDir) -> QCoro::Task<> {
            const bool found = co_await runOnWorker([audioPath, dataDir] {
                return localAudioPathFor(audioPath, std::nullopt, dataDir).has_value();
            });
            if (!self || check != self->_recoverableCheck || !self->_notice) co_return;
            self->_notice->setKind(found ? PendingNotice::Kind::generateFromAudio
                                         : PendingNotice::Kind::noSavedAudio);
        }(self, check, *note.audioPath, appDataDir()));
}

void NoteReadingPane::playEntryAnimation() {
    auto* effect = new QGraphicsOpacityEffect(_reading);
    effect->setOpacity(0);
    _reading->setGraphicsEffect(effect);
    auto* animation = new QVariantAnimation(this);
    animation->setDuration(kEntryRiseMs);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    const QPointer<QWidget> reading = _reading;
    const QEasingCurve easeOut(QEasingCurve::OutCubic);
    connect(animation, &QVariantAnimation::valueChanged, this,
            [this, reading, effect, easeOut](const QVariant& v) {
                if (!reading || reading->graphicsEffect() != effect) return;
                const double elapsed = v.toDouble() * kEntryRiseMs;
                effect->setOpacity(easeOut.valueForProgress(qMin(1.0, elapsed / kEntryFadeMs)));
                const int rise = int(std::round(kEntryRise * (1 - easeOut.valueForProgress(v.toDouble()))));
                if (_selection) _selection->setContentsMargins(0, rise, 0, 0);
            });
    connect(animation, &QVariantAnimation::finished, this, [this, reading, effect] {
        if (reading && reading->graphicsEffect() == effect) reading->setGraphicsEffect(nullptr);
        if (_selection) _selection->setContentsMargins(0, 0, 0, 0);
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void NoteReadingPane::keyPressEvent(QKeyEvent* event) {
    const int delta = event->key() == Qt::Key_Right ? 1 : event->key() == Qt::Key_Left ? -1 : 0;
    if (delta == 0 || event->isAutoRepeat() || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    _actions->navigateSibling(_noteId, delta);
}

void NoteReadingPane::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    setFocus(Qt::OtherFocusReason);
}

}  // namespace vellis
