#include "features/notes/menus/MoveSheetView.h"

#include "base/framework/ProviderContainer.h"
#include "base/framework/RunDetached.h"
#include "features/notes/menus/PickRow.h"
#include "features/notes/providers/NoteListProviders.h"
#include "features/notes/reading/HeaderButton.h"
#include "ui/theme/Theme.h"
#include "ui/theme/VellisIcon.h"
#include "ui/theme/VellisIcons.h"
#include "ui/widgets/DialogFrame.h"
#include "ui/widgets/ModalOverlay.h"
#include "ui/widgets/PlainTextBlock.h"
#include "ui/widgets/Spinner.h"
#include "ui/widgets/Toast.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vellis {

namespace {

constexpr double kRowIconSize = 18;
constexpr int kDotDiameter = 8;
constexpr double kVeilAlpha = 0.7;

// The small accent dot that marks the item's present place.
class PlaceDot : public QWidget {
public:
    explicit PlaceDot(QWidget* parent) : QWidget(parent) { setFixedSize(kDotDiameter, kDotDiameter); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::of(this).colors.accent);
        painter.drawEllipse(QRectF(rect()));
    }
};

// The veil over the picker while a move runs: it takes every click.
class BusyVeil : public QWidget {
public:
    explicit BusyVeil(QWidget* parent) : QWidget(parent) {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new Spinner(24, 2, this), 0, Qt::AlignCenter);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const VellisTheme theme = Theme::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(theme.colors.surface, kVeilAlpha));
        painter.drawRoundedRect(QRectF(rect()), theme.space.radiusLarge, theme.space.radiusLarge);
    }
    void mousePressEvent(QMouseEvent*) override {}
};

PlainTextBlock* label(const QString& text, const TextStyle& style, const QColor& color, QWidget* parent) {
    return new PlainTextBlock(text, style, color, parent);
}

}  // namespace

MoveSheetView::MoveSheetView(ProviderContainer& container, MoveSheetConfig config, ModalOverlay* overlay,
                             DialogFrame* frame)
    : QWidget(frame), _container(&container), _config(std::move(config)), _overlay(overlay) {
    setObjectName(QStringLiteral("move-sheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(int(Theme::of(this).space.sm));
    _header = new QWidget(this);
    new QHBoxLayout(_header);
    _header->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_header);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    _list = new QWidget(scroll);
    _list->setAutoFillBackground(false);
    _rows = new QVBoxLayout(_list);
    _rows->setContentsMargins(0, 0, 0, 0);
    _rows->setSpacing(0);
    scroll->setWidget(_list);
    _list->setAutoFillBackground(false);  // setWidget turns it on; the dialog's surface shows through
    column->addWidget(scroll, 1);
    _veil = new BusyVeil(frame);
    _veil->hide();
    load();
}

QString MoveSheetView::headerText() const {
    if (!_open) return _config.title;
    return (_path.isEmpty() ? _open->name : _path.last().name).toUpper();
}

QStringList MoveSheetView::rowLabels() const {
    return _labels;
}

bool MoveSheetView::isMarked(const QString& text) const {
    return _marked.contains(text);
}

void MoveSheetView::load() {
    runDetached(loadNotebooks(this));
}

QCoro::Task<> MoveSheetView::loadNotebooks(QPointer<MoveSheetView> view) {
    if (!view || !view->_container) co_return;
    QList<Notebook> notebooks;
    try {
        notebooks = co_await view->_container->future(notebooksProvider);
    } catch (const std::exception&) {
        // A list that cannot be read shows as empty.
    }
    if (!view) co_return;
    view->_notebooks = notebooks;
    view->rebuild();
}

QCoro::Task<> MoveSheetView::loadFolders(QPointer<MoveSheetView> view, QString notebookId) {
    if (!view || !view->_container) co_return;
    QList<Folder> folders;
    try {
        folders = co_await view->_container->future(foldersProvider, notebookId);
    } catch (const std::exception&) {
    }
    if (!view || !view->_open || view->_open->id != notebookId) co_return;
    view->_folders = folders;
    view->rebuild();
}

void MoveSheetView::openNotebook(const Notebook& notebook) {
    _open = notebook;
    _path.clear();
    _folders.clear();
    rebuild();
    runDetached(loadFolders(this, notebook.id));
}

void MoveSheetView::openFolder(const Folder& folder) {
    _path.append(folder);
    rebuild();
}

void MoveSheetView::back() {
    if (!_path.isEmpty())
        _path.removeLast();
    else
        _open.reset();
    rebuild();
}

void MoveSheetView::choose(std::optional<QString> folderId) {
    if (_busy || !_open) return;
    const QString notebookId = _open->id;
    auto pick = _config.pick;
    runDetached(run(this, [pick, notebookId, folderId](ProviderContainer& container) {
        return pick(container, notebookId, folderId);
    }));
}

void MoveSheetView::chooseSpecial() {
    if (_busy || !_config.onSpecial) return;
    runDetached(run(this, _config.onSpecial));
}

QCoro::Task<> MoveSheetView::run(QPointer<MoveSheetView> view,
                                 std::function<QCoro::Task<>(ProviderContainer&)> action) {
    if (!view || view->_busy || !view->_container) co_return;
    view->setBusy(true);
    QPointer<ProviderContainer> container = view->_container;
    const QString doneToast = view->_config.doneToast;
    try {
        co_await action(*container);
    } catch (...) {
        // The picker stays open for another choice; the failure goes on to the handler of
        // uncaught errors.
        if (view) view->setBusy(false);
        throw;
    }
    if (!view) co_return;
    if (view->_overlay) view->_overlay->finish(true);
    showVellisToast(doneToast);
}

void MoveSheetView::setBusy(bool busy) {
    _busy = busy;
    if (busy) {
        _veil->setGeometry(_veil->parentWidget()->rect());
        _veil->raise();
        _veil->show();
    } else {
        _veil->hide();
    }
}

void MoveSheetView::rebuild() {
    const VellisTheme theme = Theme::of(this);
    // Header.
    QLayout* headerRow = _header->layout();
    while (QLayoutItem* item = headerRow->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (_open) {
        auto* backButton = new HeaderButton(VellisIcons::back(), QString(), _header);
        backButton->setObjectName(QStringLiteral("move-back"));
        connect(backButton, &QAbstractButton::clicked, this, &MoveSheetView::back);
        headerRow->addWidget(backButton);
    }
    auto* title = label(headerText(), theme.type.label, theme.colors.muted, _header);
    title->setObjectName(QStringLiteral("move-title"));
    static_cast<QHBoxLayout*>(headerRow)->addWidget(title, 1);

    // Rows.
    while (QLayoutItem* item = _rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    _labels.clear();
    _marked.clear();
    auto addRow = [&](const QString& icon, const QString& text, const QString& subtitle, bool marked,
                      std::function<void()> onTap, std::function<void()> onOpen) {
        auto* row = new PickRow(_list);
        row->addView(new VellisIcon(icon, kRowIconSize, theme.colors.ink, row));
        auto* texts = new QWidget(row);
        auto* textColumn = new QVBoxLayout(texts);
        textColumn->setContentsMargins(0, 0, 0, 0);
        textColumn->setSpacing(2);
        textColumn->addStretch(1);
        textColumn->addWidget(label(text, theme.type.ui, theme.colors.ink, texts));
        if (!subtitle.isEmpty())
            textColumn->addWidget(label(subtitle, theme.type.bodySmall, theme.colors.muted, texts));
        textColumn->addStretch(1);
        row->addView(texts, 1);
        if (marked) {
            row->addView(new PlaceDot(row));
            _marked.insert(text);
        }
        if (onOpen) {
            auto* chevron = new HeaderButton(VellisIcons::chevron(), QString(), row);
            chevron->setObjectName(QStringLiteral("move-open"));
            chevron->setAccessibleName(text);
            connect(chevron, &QAbstractButton::clicked, this, onOpen);
            row->row()->addWidget(chevron);
        }
        connect(row, &QAbstractButton::clicked, this, onTap);
        _rows->addWidget(row);
        _labels << text;
    };

    if (!_open) {
        const bool special = !_config.specialLabel.isEmpty();
        if (special) {
            addRow(VellisIcons::plus(), _config.specialLabel, _config.specialSubtitle, false,
                   [this] { chooseSpecial(); }, {});
        }
        int offered = 0;
        for (const Notebook& notebook : _notebooks) {
            if (_config.excludeNotebookIds.contains(notebook.id)) continue;
            ++offered;
            // A notebook is opened, never chosen: its top level is chosen inside it.
            addRow(
                VellisIcons::book(), notebook.name, QString(), false,
                [this, notebook] { openNotebook(notebook); }, [this, notebook] { openNotebook(notebook); });
        }
        if (offered == 0 && !special && !_config.emptyRootHint.isEmpty()) {
            TextStyle hint = theme.type.body;
            hint.italic = true;
            auto* empty = label(_config.emptyRootHint, hint, theme.colors.muted, _list);
            empty->setObjectName(QStringLiteral("move-empty"));
            _rows->addWidget(empty);
            _labels << _config.emptyRootHint;
        }
    } else {
        QList<Folder> offered;
        for (const Folder& folder : _folders)
            if (!_config.excludeFolderIds.contains(folder.id)) offered << folder;
        const std::optional<QString> level = _path.isEmpty() ? std::nullopt : std::optional(_path.last().id);
        const bool here = _config.currentNotebookId == _open->id;
        if (!level) {
            addRow(VellisIcons::book(), _open->name + QStringLiteral(" (root)"), QString(),
                   here && !_config.currentFolderId, [this] { choose(std::nullopt); }, {});
        }
        for (const Folder& folder : offered) {
            if (folder.parentId != level) continue;
            bool hasChildren = false;
            for (const Folder& other : offered)
                if (other.parentId == folder.id) hasChildren = true;
            addRow(
                VellisIcons::folder(), folder.name, QString(), here && _config.currentFolderId == folder.id,
                [this, id = folder.id] { choose(id); },
                hasChildren ? std::function<void()>([this, folder] { openFolder(folder); })
                            : std::function<void()>());
        }
    }
    _rows->addStretch(1);
    emit rebuilt();
}

}  // namespace vellis
