#pragma once

#include "core/data/model/Notebook.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace vellis {

class DialogButton;
class ModalOverlay;
class PlainTextBlock;
class VellisSegmented;

// The body of both export dialogs: the format switch with its description, for notebooks the
// checklist, and the wide export button. It finishes its overlay with (archive, picked ids).
class ExportDialogView : public QWidget {
    Q_OBJECT
public:
    // Notebooks: the checklist of `notebooks`, `preselected` ticked.
    ExportDialogView(ModalOverlay* overlay, QList<Notebook> notebooks, std::optional<QString> preselected,
                     QWidget* parent);
    // One folder: its line instead of a checklist; the button is always enabled.
    ExportDialogView(ModalOverlay* overlay, const QString& folderName, QWidget* parent);

    bool isArchive() const { return _archive; }
    void setArchive(bool archive);
    void toggle(const QString& notebookId);
    QString description() const;
    QString buttonLabel() const;
    bool canExport() const;
    void submit();

private:
    void build(const QString& folderName);
    void refresh();

    QPointer<ModalOverlay> _overlay;
    bool _forNotebooks;
    QList<Notebook> _notebooks;
    QSet<QString> _selected;
    bool _archive = false;
    VellisSegmented* _format = nullptr;
    PlainTextBlock* _description = nullptr;
    DialogButton* _button = nullptr;
    QList<QWidget*> _checks;
};

}  // namespace vellis
