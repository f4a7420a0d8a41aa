#pragma once

#include "core/data/model/Folder.h"
#include "core/data/model/Notebook.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace vellis {

class DialogFrame;
class ModalOverlay;
class ProviderContainer;

// What one move offers and does.
struct MoveSheetConfig {
    QString title;
    QString doneToast;
    // Carries the move out to (notebook, folder; none for the notebook's top level).
    std::function<QCoro::Task<>(ProviderContainer&, QString notebookId, std::optional<QString> folderId)>
        pick;
    std::optional<QString> currentNotebookId;
    std::optional<QString> currentFolderId;
    QSet<QString> excludeNotebookIds;
    QSet<QString> excludeFolderIds;
    // An extra first row of the notebook list and its action.
    QString specialLabel;
    QString specialSubtitle;
    std::function<QCoro::Task<>(ProviderContainer&)> onSpecial;
    QString emptyRootHint;
};

// The picker's contents: the notebook list, or the folder levels of an open notebook, and the
// veil while a move runs. Finishes its overlay with true once a move succeeded.
class MoveSheetView : public QWidget {
    Q_OBJECT
public:
    MoveSheetView(ProviderContainer& container, MoveSheetConfig config, ModalOverlay* overlay,
                  DialogFrame* frame);

    bool isBusy() const { return _busy; }
    QString headerText() const;
    // Row labels in order, for a look from outside.
    QStringList rowLabels() const;
    // Whether the row with that label carries the accent dot.
    bool isMarked(const QString& label) const;

    // What the rows do, also reachable from tests.
    void openNotebook(const Notebook& notebook);
    void openFolder(const Folder& folder);
    void back();
    void choose(std::optional<QString> folderId);
    void chooseSpecial();

signals:
    void rebuilt();

private:
    void load();
    void rebuild();
    void setBusy(bool busy);
    static QCoro::Task<> loadNotebooks(QPointer<MoveSheetView> view);
    static QCoro::Task<> loadFolders(QPointer<MoveSheetView> view, QString notebookId);
    static QCoro::Task<> run(QPointer<MoveSheetView> view,
                             std::function<QCoro::Task<>(ProviderContainer&)> action);

    QPointer<ProviderContainer> _container;
    MoveSheetConfig _config;
    QPointer<ModalOverlay> _overlay;
    QList<Notebook> _notebooks;
    QList<Folder> _folders;
    std::optional<Notebook> _open;
    QList<Folder> _path;
    bool _busy = false;
    QWidget* _header = nullptr;
    QWidget* _list = nullptr;
    QVBoxLayout* _rows = nullptr;
    QWidget* _veil = nullptr;
    QStringList _labels;
    QSet<QString> _marked;
};

}  // namespace vellis
