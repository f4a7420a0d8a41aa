#pragma once

#include "core/data/model/NoteStyle.h"

#include <QWidget>

#include <functional>

namespace vellis {

class VellisSegmented;

// "FORMAT" and the two styles, shown by their icons. Choosing the style not shown asks for it;
// the toggle follows the note, never its own tap.
class FormatToggle : public QWidget {
    Q_OBJECT
public:
    FormatToggle(NoteStyle style, std::function<void(NoteStyle)> onChoose, QWidget* parent = nullptr);

    VellisSegmented* segmented() const { return _segmented; }

private:
    VellisSegmented* _segmented;
};

}  // namespace vellis
