#pragma once

#include <QHash>
#include <QSortFilterProxyModel>
#include <QStringList>

namespace vellis {

// The rows of a keyed list (KeyRole) as a manual reordering shows them. With an order set, only
// the rows whose key is in it are shown, in its order, and each can be dragged
// (Qt::ItemIsDragEnabled); keys without a row are passed by, and rows that arrive meanwhile stay
// hidden. Without one, every row passes through in the source's order, as the source flags it.
//
// A screen keeps one proxy in front of its list and sets or clears the order, so the view keeps
// its model (and its scroll position). A new order is one change of layout: the view's selection
// and the row on top follow their keys.
class ManualOrderProxy : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit ManualOrderProxy(QObject* parent = nullptr);

    void setOrder(const QStringList& keys);
    void clearOrder();
    bool isOrdering() const { return _ordering; }

    // The keys of the rows shown, in the order shown.
    QStringList shownKeys() const;

    Qt::ItemFlags flags(const QModelIndex& index) const override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    bool _ordering = false;
    QHash<QString, int> _places;  // key → its place in the order
};

}  // namespace vellis
