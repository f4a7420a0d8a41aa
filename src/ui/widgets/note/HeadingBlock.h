#pragma once

#include "ui/widgets/note/SelectablePlainText.h"

namespace vellis {

// A heading of a note: plain text (never marked up) at its level's look, with the level's space
// above and the heading space below.
class HeadingBlock : public SelectablePlainText {
    Q_OBJECT
public:
    HeadingBlock(const QString& text, int level, QWidget* parent = nullptr);

    int level() const { return _level; }

private:
    void applyTheme();

    int _level;
};

}  // namespace vellis
