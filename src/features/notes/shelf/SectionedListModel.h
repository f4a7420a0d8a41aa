#pragma once

#include <QConcatenateTablesProxyModel>
#include <QList>
#include <QPointer>

namespace vellis {

class StoreListModel;

// One list of several sections, each the rows of one source model in turn: the library's "All
// Notes" and its notebooks, a level's folders and its notes, the trash's notebooks, folders and
// notes. Each row tells its section (SectionRole: the index of its source) and its row there.
//
// A list read in pages is asked for more through its section: the first section that has more
// to read is asked, so the rows always grow at the end of what is shown complete. Over sources
// that read the note store (StoreListModel, also behind proxies) it tells whether any of them is
// loading and whether each has finished its first load.
class SectionedListModel : public QConcatenateTablesProxyModel {
    Q_OBJECT
public:
    explicit SectionedListModel(QObject* parent = nullptr);

    // Adds the next section.
    void addSection(QAbstractItemModel* source);
    int sectionCount() const { return int(_sections.size()); }
    QAbstractItemModel* section(int section) const { return _sections.value(section); }

    // The section of a row, and its row within that section's source (-1 for an invalid index).
    int sectionOf(const QModelIndex& index) const;
    int sourceRow(const QModelIndex& index) const;
    // The row of the list that shows `row` of `section`, or -1.
    int rowOf(int section, int row) const;

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    bool isLoading() const;
    // Every store-read section has finished its first load, failed or not.
    bool hasFirstLoads() const;

Q_SIGNALS:
    void loadingChanged(bool loading);
    // A section's load ended.
    void loaded();

private:
    struct StoreSection {
        QPointer<StoreListModel> store;
        bool firstLoadEnded = false;
    };

    QList<QAbstractItemModel*> _sections;
    QList<StoreSection> _stores;
    bool _loading = false;
};

}  // namespace vellis
