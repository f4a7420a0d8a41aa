#pragma once

#include "ui/widgets/HighlightButton.h"

namespace vellis {

// The header's "Empty": a borderless text button in the destructive colour.
class EmptyTrashButton : public HighlightButton {
    Q_OBJECT
public:
    explicit EmptyTrashButton(QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace vellis
