#include "features/notes/editor/VellisEditor.h"

#include "base/framework/EventLog.h"
#include "base/framework/ProviderContainer.h"
#include "base/framework/RunDetached.h"
#include "core/data/notes/NoteRepository.h"
#include "core/data/notes/NotebookRepository.h"
#include "core/data/notes/VersionRepository.h"
#include "core/text/MarkdownFormat.h"
#include "core/text/MarkdownReader.h"
#include "features/capture/CaptureController.h"
#include "features/capture/CaptureInPaneController.h"
#include "features/notes/NoteScreens.h"
#include "features/notes/editor/EditorTexts.h"
#include "features/notes/editor/FormattingBar.h"
#include "features/notes/editor/FormattingHelp.h"
#include "features/notes/editor/GrowingTextField.h"
#include "features/notes/providers/NoteListProviders.h"
#include "features/notes/providers/NoteStoreProviders.h"
#include "features/notes/reading/HeaderButton.h"
#include "features/shell/ConfirmPrompt.h"
#include "features/shell/SelectionState.h"
#include "features/shell/ShellScope.h"
#include "features/shell/ShellTexts.h"
#include "router/AppRouterProvider.h"
#include "ui/theme/Theme.h"
#include "ui/theme/VellisIcons.h"
#include "ui/widgets/BottomBars.h"
#include "ui/widgets/PageStates.h"
#include "ui/widgets/Toast.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

namespace vellis {

namespace {

// The header's buttons and the divider under the title.
class TitleRule : public QWidget {
public:
    explicit TitleRule(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), Theme::of(this).colors.hairline);
    }
};

QString savedTitle(const QString& typed) {
    const QString trimmed = typed.trimmed();
    return trimmed.isEmpty() ? editortexts::untitled : trimmed;
}

bool captureRunning(const CaptureState& state) {
    return state.stage != CaptureStage::preparing && state.stage != CaptureStage::done &&
           state.stage != CaptureStage::error;
}

}  // namespace

VellisEditor::VellisEditor(ProviderContainer& container, EditorOptions options, QWidget* parent)
    : QWidget(parent),
      _container(container),
      _alive(&container),
      _options(std::move(options)),
      _outer(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("vellis-editor"));
    _outer->setContentsMargins(0, 0, 0, 0);
    _outer->setSpacing(0);
    container.read(openEditorsProvider)->entered();
    _loading = _options.noteId.has_value();
    if (_loading) {
        _spinner = new LoadingView;
        _outer->addWidget(_spinner, 1);
        runDetached(load());
    } else {
        buildEditingView();
    }
    connect(&Theme::instance(), &Theme::changed, this, &VellisEditor::applyTheme);
}

VellisEditor::~VellisEditor() {
    QPointer<ProviderContainer> container = _alive;
    if (container) container->read(openEditorsProvider)->exited();
    if (!_options.embedded) return;
    // The host removes the editor while it may still be handing control back; the shell hears
    // that nothing is dirty any more once that is over.
    QTimer::singleShot(0, [container] {
        if (container) container->read(editorDirtyProvider)->set(false);
    });
}

bool VellisEditor::isDirty() const {
    if (!_title || !_body) return false;
    return _title->toPlainText() != _baselineTitle || _body->toPlainText() != _baselineBody;
}

QCoro::Task<> VellisEditor::load() {
    QPointer<VellisEditor> self(this);
    QPointer<ProviderContainer> container(&_container);
    const QString noteId = *_options.noteId;
    // Not caught: a failing load is logged as uncaught and the spinner stays.
    const std::shared_ptr<NoteRepository> repository = co_await container->future(noteRepositoryProvider);
    const std::optional<Note> note = co_await repository->getNote(noteId);
    if (!self) co_return;
    if (note) {
        _noteFoundAtOpening = true;
        _baselineTitle = note->title;
        _baselineBody = note->markdown();
    }
    _loading = false;
    _outer->removeWidget(_spinner);
    _spinner->hide();
    _spinner->deleteLater();
    _spinner = nullptr;
    buildEditingView();
    emit loaded();
}

void VellisEditor::buildEditingView() {
    const VellisTheme theme = Theme::of(this);
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    const int pad = int(theme.space.sm);
    row->setContentsMargins(pad, pad, pad, 0);
    auto* leave =
        new HeaderButton(_options.embedded ? VellisIcons::close() : VellisIcons::back(), QString(), header);
    leave->setObjectName(QStringLiteral("editor-leave"));
    leave->setAccessibleName(_options.embedded ? QStringLiteral("Close") : QStringLiteral("Back"));
    connect(leave, &QAbstractButton::clicked, this, &VellisEditor::requestLeave);
    row->addWidget(leave);
    row->addStretch(1);
    auto* save = new HeaderButton(QString(), editortexts::save, header);
    save->setObjectName(QStringLiteral("editor-save"));
    connect(save, &QAbstractButton::clicked, this, &VellisEditor::requestSave);
    row->addWidget(save);
    _save = save;
    _outer->addWidget(header);

    _scroll = new QScrollArea(this);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->viewport()->setAutoFillBackground(false);
    _scroll->viewport()->installEventFilter(this);
    auto* canvas = new QWidget;
    canvas->setObjectName(QStringLiteral("editor-canvas"));
    canvas->setAutoFillBackground(false);
    canvas->installEventFilter(this);
    auto* centre = new QHBoxLayout(canvas);
    const int side = int(theme.space.xl);
    centre->setContentsMargins(side, int(theme.space.lg), side, int(theme.space.xl));
    centre->addStretch(1);
    _column = new QWidget(canvas);
    _column->installEventFilter(this);
    _column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(int(theme.space.md));
    _title = new GrowingTextField(_column);
    _title->setObjectName(QStringLiteral("editor-title"));
    _title->setPlaceholderText(editortexts::titleHint);
    _title->setPlainText(_baselineTitle);
    column->addWidget(_title);
    column->addWidget(new TitleRule(_column));
    _body = new GrowingTextField(_column);
    _body->setObjectName(QStringLiteral("editor-body"));
    _body->setPlaceholderText(editortexts::bodyHint);
    _body->setPlainText(_baselineBody);
    column->addWidget(_body);
    column->addStretch(1);
    centre->addWidget(_column, 1000);
    centre->addStretch(1);
    _scroll->setWidget(canvas);
    _outer->addWidget(_scroll, 1);

    _bar = new FormattingBar(this);
    _bar->setVisible(false);
    connect(_bar, &FormattingBar::formatRequested, this, [this](MarkdownFormat format) {
        QTextCursor cursor = _body->textCursor();
        const MarkdownEdit edit = applyMarkdownFormat(
            _body->toPlainText(), TextSelection{cursor.anchor(), cursor.position()}, format);
        // One edit step, so undo takes the whole change back.
        cursor.beginEditBlock();
        cursor.select(QTextCursor::Document);
        cursor.insertText(edit.text);
        cursor.endEditBlock();
        cursor.setPosition(edit.selection.base);
        cursor.setPosition(edit.selection.extent, QTextCursor::KeepAnchor);
        _body->setTextCursor(cursor);
        _body->setFocus(Qt::OtherFocusReason);
    });
    connect(_bar, &FormattingBar::helpRequested, this, [this] { runDetached(showFormattingHelp(this)); });
    _outer->addWidget(_bar);

    connect(_body, &GrowingTextField::focusChanged, this, &VellisEditor::showBar);
    connect(_title, &QTextEdit::textChanged, this, &VellisEditor::textChanged);
    connect(_body, &QTextEdit::textChanged, this, &VellisEditor::textChanged);
    applyTheme();
}

void VellisEditor::applyTheme() {
    update();
    if (!_title) return;
    const VellisTheme theme = Theme::of(this);
    const double scale = Theme::instance().textScale();
    for (GrowingTextField* field : {_title, _body}) {
        QPalette palette = field->palette();
        palette.setColor(QPalette::Base, Qt::transparent);
        palette.setColor(QPalette::Text, theme.colors.ink);
        palette.setColor(QPalette::PlaceholderText, theme.colors.muted);
        palette.setColor(QPalette::Highlight, theme.colors.accentSoft);
        palette.setColor(QPalette::HighlightedText, theme.colors.ink);
        field->setPalette(palette);
    }
    _title->setFont(theme.type.display.font(scale));
    _body->setFont(theme.type.body.font(scale));
    _title->fitHeight();
    _body->fitHeight();
    if (_bar) _bar->update();
}

void VellisEditor::textChanged() {
    if (_options.embedded) mirrorDirty();
}

void VellisEditor::mirrorDirty() {
    const auto dirty = _container.read(editorDirtyProvider);
    if (dirty->state() != isDirty()) dirty->set(isDirty());
}

void VellisEditor::clearShellDirty() {
    _container.read(editorDirtyProvider)->set(false);
}

void VellisEditor::showBar(bool focused) {
    if (!_bar) return;
    if (focused) {
        const bool inPane = _container.read(captureInPaneProvider)->state().has_value();
        const bool capturing = captureRunning(_container.read(captureControllerProvider)->state());
        _bar->setBottomSpace(bottomBarsInset(false, captureMiniBarVisible(false, inPane, capturing)));
    }
    _bar->setVisible(focused);
}

void VellisEditor::fitColumn() {
    if (!_scroll || !_column) return;
    const double available = _scroll->viewport()->width() - 2 * Theme::of(this).space.xl;
    _column->setMaximumWidth(int(readingMeasure(this, qMax(1.0, available))));
}

bool VellisEditor::eventFilter(QObject* watched, QEvent* event) {
    // The type first: a scroll area being destroyed still sends its viewport events here.
    if (event->type() == QEvent::Resize && _scroll && watched == _scroll->viewport()) fitColumn();
    // A tap on the writing area that no field takes writes into the body.
    if (event->type() == QEvent::MouseButtonPress && _body && watched != _title && watched != _body &&
        (watched == _column || watched == _scroll->widget() || watched == _scroll->viewport())) {
        _body->setFocus(Qt::MouseFocusReason);
        QTextCursor cursor = _body->textCursor();
        cursor.movePosition(QTextCursor::End);
        _body->setTextCursor(cursor);
    }
    return QWidget::eventFilter(watched, event);
}

void VellisEditor::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), Theme::of(this).colors.paper);
}

void VellisEditor::requestSave() {
    if (_saving || _loading) return;
    runDetached(save());
}

void VellisEditor::requestLeave() {
    if (_leaving) return;
    runDetached(leave());
}

void VellisEditor::saveStopped(const QString& toast) {
    _saving = false;
    if (_save) _save->setEnabled(true);
    showVellisToast(toast);
    emit saveRefused();
}

QCoro::Task<> VellisEditor::save() {
    _saving = true;
    _save->setEnabled(false);
    QPointer<VellisEditor> self(this);
    QPointer<ProviderContainer> container(&_container);
    const EditorOptions options = _options;
    const QString title = savedTitle(_title->toPlainText());
    const QString body = _body->toPlainText();
    const bool dirty = isDirty();
    const bool foundAtOpening = _noteFoundAtOpening;
    bool written = false;
    std::optional<QString> createdId;
    try {
        const std::shared_ptr<NoteRepository> repository = co_await container->future(noteRepositoryProvider);
        const std::shared_ptr<NotebookRepository> notebookStore =
            co_await container->future(notebookRepositoryProvider);
        const std::shared_ptr<VersionRepository> versions =
            co_await container->future(versionRepositoryProvider);
        // The body is never searched for a title.
        QList<NoteBlock> blocks = parseMarkdown(body, /*extractTitle=*/false).blocks;
        if (!options.noteId) {
            QString notebookId;
            if (options.notebookId && *options.notebookId != editortexts::allNotebooks) {
                notebookId = *options.notebookId;
            } else {
                const QList<Notebook> notebooks = co_await container->future(notebooksProvider);
                if (notebooks.isEmpty())
                    notebookId = co_await notebookStore->createNotebook(editortexts::defaultNotebook);
                else
                    notebookId = notebooks.first().id;
            }
            createdId = co_await repository->createNote(notebookId, options.folderId, title, NoteStyle::prose,
                                                        std::move(blocks));
            written = true;
        } else {
            const std::optional<Note> current = co_await repository->getNote(*options.noteId);
            if (!current && foundAtOpening && dirty) {
                // Trashed or deleted since the editor opened: keep the text where it is.
                if (self) self->saveStopped(editortexts::noteGone);
                co_return;
            }
            if (current) {
                co_await versions->snapshotNote(*options.noteId);
                NoteUpdate update;
                update.title = title;
                update.blocks = std::move(blocks);
                co_await repository->updateNote(*options.noteId, std::move(update));
                written = true;
            }
        }
    } catch (const std::exception& error) {
        EventLog::shared().error(QStringLiteral("error.uncaught"), error);
        if (!written && self)
            self->saveStopped(editortexts::saveFailed + QLatin1Char('\n') + QString::fromUtf8(error.what()));
        co_return;
    }
    // The store's announcement refreshes every list and the note's own entry.
    if (!self || !container) co_return;
    if (options.embedded) {
        container->read(editorDirtyProvider)->set(false);
        if (options.onSaved) options.onSaved(createdId);
        co_return;
    }
    const auto router = container->read(appRouterProvider);
    if (createdId)
        router->pushReplacement(NoteViewScreenArgs{*createdId});
    else
        router->pop();
}

QCoro::Task<> VellisEditor::leave() {
    QPointer<VellisEditor> self(this);
    QPointer<ProviderContainer> container(&_container);
    if (isDirty()) {
        _leaving = true;
        const auto prompt = container->read(confirmPromptProvider);
        const std::optional<bool> answer = co_await prompt->ask(
            this, shelltexts::discardTitle, shelltexts::discardMessage, shelltexts::discardConfirm);
        if (!self || !container) co_return;
        _leaving = false;
        // Only an explicit confirm leaves; a dismissed dialog keeps the editor.
        if (answer != true) co_return;
    }
    if (_options.embedded) {
        container->read(editorDirtyProvider)->set(false);
        const std::function<void()> onCancel = _options.onCancel;
        if (onCancel) onCancel();
        co_return;
    }
    container->read(appRouterProvider)->pop();
}

}  // namespace vellis
