#pragma once

#include "core/data/model/NoteStyle.h"

#include <QAbstractButton>

namespace vellis {

// What a version's tile shows.
struct VersionTileContent {
    QString stamp;
    NoteStyle style = NoteStyle::outline;
    std::optional<QString> title;  // only when it differs from the note's current title
    QString preview;
};

// One saved version in the history list: a card with the stamp and style chip, the title when it
// differs from the note's, the one-line preview, and a chevron at the right. A click opens it.
class VersionTile : public QAbstractButton {
    Q_OBJECT
public:
    VersionTile(VersionTileContent content, QWidget* parent = nullptr);

    const VersionTileContent& content() const { return _content; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    VersionTileContent _content;
    bool _hovered = false;
};

}  // namespace vellis
