#pragma once

#include <QAbstractButton>
#include <QString>

namespace vellis {

// An icon and a label in the accent colour, for what can be done with a recovery key (copy it,
// save the kit). Once done it shows a check and its done label, and stays usable.
class KeyActionButton : public QAbstractButton {
    Q_OBJECT
public:
    KeyActionButton(const QString& icon, const QString& label, const QString& doneLabel,
                    QWidget* parent = nullptr);

    void setDone(bool done);
    bool isDone() const { return _done; }
    QString shownLabel() const { return _done ? _doneLabel : text(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _icon;
    QString _doneLabel;
    bool _done = false;
};

// Two action buttons side by side and centred, the second under the first when the width
// does not hold both.
class KeyActionRows : public QWidget {
    Q_OBJECT
public:
    KeyActionRows(KeyActionButton* first, KeyActionButton* second, QWidget* parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    bool fitsSideBySide(int width) const;

    KeyActionButton* _first;
    KeyActionButton* _second;
};

}  // namespace vellis
