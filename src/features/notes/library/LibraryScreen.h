#pragma once

#include "core/data/model/NoteSort.h"
#include "core/data/model/Notebook.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

namespace vellis {

class EntryWatch;
class HeaderButton;
class ProviderContainer;
class SettingsPip;
class ShelfListModel;
class ShelfListView;
class SyncBanner;
class TopScrollFade;

// The home of the app: the wordmark, search, the banners of long-running work, "All Notes" and
// the notebooks, sorted by the notebook sort or put in a manual order. At the first showing of a
// run it may open a notebook by itself (the launch shelf), and the first time it learns that the
// on-device models are missing it offers them, once per installation.
class LibraryScreen : public QWidget {
    Q_OBJECT
public:
    explicit LibraryScreen(ProviderContainer& container, QWidget* parent = nullptr);
    ~LibraryScreen() override;

    bool isManualMode() const;
    // The notebook rows on show, by id.
    QStringList shownNotebookIds() const { return _shownIds; }
    ShelfListView* list() const { return _list; }
    ShelfListModel* listModel() const { return _model; }
    QWidget* body() const { return _body; }
    QWidget* bottomBar() const { return _bottom; }
    HeaderButton* sortButton() const { return _sortButton; }
    HeaderButton* settingsButton() const { return _settingsButton; }
    bool showsUpdatePip() const;
    SyncBanner* syncBanner() const { return _syncBanner; }

    void openRow(int row);
    // A notebook row's menu, at the pointer.
    void openRowMenu(int row, QPoint windowPosition);
    void openSettings();
    void openSortMenu();
    void pickSort(NoteSort sort);
    void beginNotebookEdit();
    void cancelNotebookEdit();
    void confirmNotebookEdit();
    void applyPreset(NoteSortOrder order);
    // A drag among the notebook rows: from and to count only those rows.
    void dropNotebook(int from, int to);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    static QCoro::Task<> openNotebookRowMenu(QPointer<LibraryScreen> self, QString notebookId,
                                             QPointF windowPosition);
    void refresh();
    void renderShelf(const QList<Notebook>& notebooks, int allCount);
    void showBody(QWidget* view);
    void setBottom(bool manual);
    void placeBottom();
    void followModels();

    static QCoro::Task<> maybeOpenLaunchShelf(QPointer<LibraryScreen> self, ProviderContainer* container);
    static QCoro::Task<> maybePromptModelDownload(QPointer<LibraryScreen> self, ProviderContainer* container);

    ProviderContainer& _container;
    EntryWatch* _watch;
    HeaderButton* _sortButton;
    HeaderButton* _settingsButton;
    SettingsPip* _pip;
    SyncBanner* _syncBanner;
    QWidget* _body;
    ShelfListModel* _model;
    ShelfListView* _list;
    TopScrollFade* _fade;
    QWidget* _bottom = nullptr;
    bool _bottomIsManual = false;
    QStringList _shownIds;
    QList<Notebook> _notebooks;
    bool _modelsHandled = false;
    bool _shown = false;
};

}  // namespace vellis
