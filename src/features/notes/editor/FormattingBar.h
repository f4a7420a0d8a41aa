#pragma once

#include "core/text/MarkdownFormat.h"

#include <QAbstractButton>
#include <QWidget>

namespace vellis {

// One button of the formatting bar: a letter or an icon. It never takes the focus, so the body
// keeps its selection while the button is pressed.
class FormatButton : public QAbstractButton {
    Q_OBJECT
public:
    // `letterStyle`: 0 plain, 1 bold, 2 italic; ignored for an icon.
    FormatButton(const QString& letter, const QString& icon, int letterStyle, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {40, 40}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _icon;
    int _letterStyle;
};

// The strip along the editor's foot while the body has the focus: five format buttons, a
// divider and the help button, spread over the width, above the app's bottom bars.
class FormattingBar : public QWidget {
    Q_OBJECT
public:
    explicit FormattingBar(QWidget* parent = nullptr);

    // The empty space kept below the row, for the bars at the window's foot.
    void setBottomSpace(int pixels);

signals:
    void formatRequested(MarkdownFormat format);
    void helpRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* _spacer;
};

}  // namespace vellis
