#pragma once

#include "ui/widgets/HighlightButton.h"

namespace vellis {

// A small borderless button of the reading views: an icon, a label, or both side by side, in
// `accent` (or `muted` for an icon alone), with the press highlight under the pointer.
class HeaderButton : public HighlightButton {
    Q_OBJECT
public:
    HeaderButton(const QString& icon, const QString& label, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _icon;
};

}  // namespace vellis
