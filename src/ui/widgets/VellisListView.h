#pragma once

#include <QListView>
#include <QPersistentModelIndex>

namespace vellis {

// A vertical list of rows of one height, painted by a VellisListDelegate on the page colour,
// with one row selected at a time. When the model inserts, removes or reorders rows (a reload),
// the selection follows its rows and the row at the top of the viewport stays where it was; a
// list scrolled to its very top stays at the top, so new rows at the head show.
class VellisListView : public QListView {
    Q_OBJECT

public:
    explicit VellisListView(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;

protected:
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;

private:
    void applyTheme();
    void keepTopRow();
    void restoreTopRow();
    // Scrolls the kept row back to its place; false when the layout cannot show it there yet.
    bool placeTopRow();

    QPersistentModelIndex _topRow;
    int _topRowOffset = 0;
    bool _atTop = true;
};

}  // namespace vellis
