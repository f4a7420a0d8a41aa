#pragma once

#include <QAbstractButton>

namespace vellis {

class PlainTextBlock;

// One choice of the merge dialog: a round selection mark, the label with an optional badge, and
// the description below; the selected row is highlighted and its mark filled.
class MergeOptionRow : public QAbstractButton {
    Q_OBJECT
public:
    MergeOptionRow(const QString& label, const QString& badge, const QString& description,
                   QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyTheme();

    PlainTextBlock* _label;
    PlainTextBlock* _badge = nullptr;
    PlainTextBlock* _description;
};

}  // namespace vellis
