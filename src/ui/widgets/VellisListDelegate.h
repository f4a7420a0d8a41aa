#pragma once

#include "ui/theme/VellisTheme.h"

#include <QStyledItemDelegate>

namespace vellis {

// Paints one list row from the theme: a soft accent fill when selected, the press highlight under
// the pointer, a hairline below, then the row's content. The base content is the primary text
// with the trailing text at the right end and, for two-line rows, the secondary text below.
// Feature rows that show more override paintContent; every row of a list has the same height.
class VellisListDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    enum class Lines { one, two };

    explicit VellisListDelegate(Lines lines = Lines::one, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    // Paints inside the row's padding; the background is already painted.
    virtual void paintContent(QPainter* painter, const QRectF& content, const QModelIndex& index,
                              const VellisTheme& theme, double textScale) const;

    Lines lines() const { return _lines; }

private:
    Lines _lines;
};

}  // namespace vellis
