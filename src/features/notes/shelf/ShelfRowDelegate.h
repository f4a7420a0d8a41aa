#pragma once

#include "features/notes/shelf/ShelfRow.h"
#include "ui/theme/VellisTheme.h"

#include <QHash>
#include <QStyledItemDelegate>

namespace vellis {

class ShelfListModel;

// Paints every kind of shelf row from the theme; note rows through the note card's painter, so a
// list of thousands of notes has no widget per row. Heights are kept per row content and width.
class ShelfRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr double kIconSize = 20;
    static constexpr double kHandleIconSize = 20;

    explicit ShelfRowDelegate(const ShelfListModel& model, QObject* parent = nullptr);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    // Paints one row into `rect`; `pressed` lays the press highlight over it.
    void paintRow(QPainter& painter, const QRectF& rect, const ShelfRow& row, const VellisTheme& theme,
                  bool pressed) const;
    double rowHeight(const ShelfRow& row, double width, const VellisTheme& theme) const;
    // The drag handle's square at the right end of a draggable row.
    static QRectF handleRect(const QRectF& rowRect, const VellisTheme& theme);

    // The row the view shows pressed, or lifted away (painted by the view instead), or -1.
    void setPressedRow(int row) { _pressedRow = row; }
    void setLiftedRow(int row) { _liftedRow = row; }

private:
    void paintEntry(QPainter& painter, const QRectF& rect, const ShelfRow& row, const VellisTheme& theme,
                    double scale) const;
    void paintHandle(QPainter& painter, const QRectF& rect, const VellisTheme& theme) const;

    const ShelfListModel& _model;
    int _pressedRow = -1;
    int _liftedRow = -1;
    struct Measured {
        int width = 0;
        QString shape;
        double height = 0;
    };
    mutable QHash<QString, Measured> _noteHeights;  // by row key
};

}  // namespace vellis
