#include "features/notes/export/ExportDialogView.h"

#include "features/notes/export/ExportTexts.h"
#include "features/notes/menus/PickRow.h"
#include "ui/theme/Theme.h"
#include "ui/theme/VellisIcon.h"
#include "ui/theme/VellisIcons.h"
#include "ui/widgets/DialogButton.h"
#include "ui/widgets/ModalOverlay.h"
#include "ui/widgets/PlainTextBlock.h"
#include "ui/widgets/VellisSegmented.h"

#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vellis {

namespace {

constexpr int kChecklistMaxHeight = 320;
constexpr int kCheckBoxSize = 18;
constexpr double kCheckIconSize = 14;
constexpr double kInertOpacity = 0.4;

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// The tick box of a checklist row.
class CheckBoxMark : public QWidget {
public:
    explicit CheckBoxMark(QWidget* parent) : QWidget(parent) {
        setFixedSize(kCheckBoxSize, kCheckBoxSize);
        _tick = new VellisIcon(VellisIcons::check(), kCheckIconSize, Theme::of(parent).colors.surface, this);
        _tick->move((kCheckBoxSize - int(kCheckIconSize)) / 2, (kCheckBoxSize - int(kCheckIconSize)) / 2);
    }
    void setChecked(bool checked) {
        _checked = checked;
        _tick->setVisible(checked);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const VellisColors colors = Theme::of(this).colors;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(_checked ? Qt::NoPen : QPen(colors.muted, 1.5));
        painter.setBrush(_checked ? QBrush(colors.accent) : Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
    }

private:
    VellisIcon* _tick;
    bool _checked = false;
};

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, Theme::of(parent).colors.hairline);
    line->setPalette(palette);
    return line;
}

}  // namespace

ExportDialogView::ExportDialogView(ModalOverlay* overlay, QList<Notebook> notebooks,
                                   std::optional<QString> preselected, QWidget* parent)
    : QWidget(parent), _overlay(overlay), _forNotebooks(true), _notebooks(std::move(notebooks)) {
    for (const Notebook& notebook : _notebooks)
        if (preselected && notebook.id == *preselected) _selected.insert(notebook.id);
    build(QString());
}

ExportDialogView::ExportDialogView(ModalOverlay* overlay, const QString& folderName, QWidget* parent)
    : QWidget(parent), _overlay(overlay), _forNotebooks(false) {
    build(folderName);
}

void ExportDialogView::build(const QString& folderName) {
    const VellisTheme theme = Theme::of(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(int(theme.space.md));
    if (!_forNotebooks) {
        auto* line = new PlainTextBlock(
            text(exporttexts::folderLineOpen) + folderName + text(exporttexts::folderLineClose),
            theme.type.body, theme.colors.muted, this);
        line->setObjectName(QStringLiteral("export-folder-line"));
        column->addWidget(line);
    }
    auto* formatRow = new QHBoxLayout();
    formatRow->addWidget(new PlainTextBlock(text(exporttexts::format), theme.type.ui, theme.colors.ink, this),
                         1, Qt::AlignVCenter);
    VellisSegmented::Options options;
    options.labels = {text(exporttexts::files), text(exporttexts::archive)};
    options.showLabels = true;
    options.onChanged = [this](int index) { setArchive(index == 1); };
    _format = new VellisSegmented(options, this);
    _format->setObjectName(QStringLiteral("export-format"));
    formatRow->addWidget(_format);
    column->addLayout(formatRow);
    _description = new PlainTextBlock(QString(), theme.type.bodySmall, theme.colors.muted, this);
    _description->setObjectName(QStringLiteral("export-description"));
    column->addWidget(_description);

    if (_forNotebooks) {
        column->addWidget(divider(this));
        auto* scroll = new QScrollArea(this);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->viewport()->setAutoFillBackground(false);
        auto* list = new QWidget(scroll);
        list->setAutoFillBackground(false);
        auto* rows = new QVBoxLayout(list);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(0);
        for (const Notebook& notebook : _notebooks) {
            auto* row = new PickRow(list);
            row->setObjectName(QStringLiteral("export-notebook"));
            row->setAccessibleName(notebook.name);
            auto* check = new CheckBoxMark(row);
            row->addView(check);
            row->addView(new PlainTextBlock(notebook.name, theme.type.ui, theme.colors.ink, row), 1);
            row->addView(new PlainTextBlock(QString::number(notebook.noteCount), theme.type.ui,
                                            theme.colors.muted, row));
            connect(row, &QAbstractButton::clicked, this, [this, id = notebook.id] { toggle(id); });
            _checks << check;
            rows->addWidget(row);
        }
        scroll->setWidget(list);
        list->setAutoFillBackground(false);  // setWidget turns it on; the dialog's surface shows through
        scroll->setMaximumHeight(kChecklistMaxHeight);
        scroll->setMinimumHeight(qMin(kChecklistMaxHeight, list->sizeHint().height()));
        column->addWidget(scroll);
        column->addWidget(divider(this));
    }
    _button = new DialogButton(QString(), DialogButton::Kind::Filled, this);
    _button->setObjectName(QStringLiteral("export-button"));
    _button->setFill(theme.colors.accent);
    _button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _button->setGraphicsEffect(new QGraphicsOpacityEffect(_button));
    connect(_button, &QAbstractButton::clicked, this, &ExportDialogView::submit);
    column->addWidget(_button);
    refresh();
}

void ExportDialogView::setArchive(bool archive) {
    _archive = archive;
    refresh();
}

void ExportDialogView::toggle(const QString& notebookId) {
    if (_selected.contains(notebookId))
        _selected.remove(notebookId);
    else
        _selected.insert(notebookId);
    refresh();
}

QString ExportDialogView::description() const {
    if (_forNotebooks)
        return text(_archive ? exporttexts::notebooksArchiveDescription
                             : exporttexts::notebooksFilesDescription);
    return text(_archive ? exporttexts::folderArchiveDescription : exporttexts::folderFilesDescription);
}

QString ExportDialogView::buttonLabel() const {
    if (!_forNotebooks || _selected.isEmpty()) return text(exporttexts::exportButton);
    return text(_selected.size() == 1 ? exporttexts::exportNotebook : exporttexts::exportNotebooksCount)
        .arg(_selected.size());
}

bool ExportDialogView::canExport() const {
    return !_forNotebooks || !_selected.isEmpty();
}

void ExportDialogView::submit() {
    if (!canExport() || !_overlay) return;
    QStringList picks;
    for (const Notebook& notebook : _notebooks)
        if (_selected.contains(notebook.id)) picks << notebook.id;
    _overlay->finish(QVariantList{_archive, picks});
}

void ExportDialogView::refresh() {
    _description->setText(description());
    _button->setText(buttonLabel());
    _button->setEnabled(canExport());
    static_cast<QGraphicsOpacityEffect*>(_button->graphicsEffect())
        ->setOpacity(canExport() ? 1.0 : kInertOpacity);
    for (qsizetype i = 0; i < _checks.size(); ++i)
        static_cast<CheckBoxMark*>(_checks[i])->setChecked(_selected.contains(_notebooks[i].id));
}

}  // namespace vellis
