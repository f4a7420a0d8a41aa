#pragma once

#include "features/notes/shelf/ShelfRoles.h"
#include "ui/theme/VellisTheme.h"

#include <QHash>
#include <QStyledItemDelegate>

namespace vellis {

// The look of a section heading the list draws between rows.
enum class ShelfHeadingStyle {
    section,  // the library's: room above, a little below
    group,    // the trash's: closer to the rows it names
};

// Paints shelf rows from their roles and flags alone (ShelfRoles.h), so any list model can feed
// it: note rows through the note card's painter, entry rows as icon, label, count and chevron,
// a drag handle instead of the chevron on rows that can be dragged. What the view decides comes
// in the option's state: State_Selected draws the note as the selected one, State_Sunken lays
// the press highlight over the row. Note heights are kept by row key, content and width, so a
// list of thousands of notes is measured once.
class ShelfRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr double kIconSize = 20;
    static constexpr double kHandleIconSize = 20;

    explicit ShelfRowDelegate(QObject* parent = nullptr);

    // Rows without RowKindRole or IconRole take their section's (SectionRole; 0 without it).
    // Without a look of its section a row is a note.
    void setSectionLook(int section, ShelfRowKind kind, const QString& icon = {});

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    // The drag handle's square at the right end of a draggable row.
    static QRectF handleRect(const QRectF& rowRect, const VellisTheme& theme);

    static double headingHeight(ShelfHeadingStyle style, const VellisTheme& theme, double textScale);
    // Paints a heading into its band, which is headingHeight() high.
    static void paintHeading(QPainter& painter, const QRectF& band, const QString& text,
                             ShelfHeadingStyle style, const VellisTheme& theme, double textScale);

    // The message of an empty list: two lines of muted italic text, centred in its band.
    static double emptyHintHeight(const VellisTheme& theme, double textScale);
    static void paintEmptyHint(QPainter& painter, const QRectF& band, const QString& text,
                               const VellisTheme& theme, double textScale);

private:
    struct Look {
        ShelfRowKind kind = ShelfRowKind::note;
        QString icon;
    };
    Look lookOf(const QModelIndex& index) const;
    double rowHeight(const QModelIndex& index, ShelfRowKind kind, double width,
                     const VellisTheme& theme) const;
    void paintEntry(QPainter& painter, const QRectF& rect, const QModelIndex& index, const QString& icon,
                    const VellisTheme& theme, double scale) const;
    static void paintHandle(QPainter& painter, const QRectF& rect, const VellisTheme& theme);

    QHash<int, Look> _sectionLooks;
    struct Measured {
        int width = 0;
        QString shape;
        double height = 0;
    };
    mutable QHash<QString, Measured> _noteHeights;  // by row key
};

}  // namespace vellis
