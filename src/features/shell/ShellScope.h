#pragma once

#include <QObject>

class QWidget;

namespace vellis {

// Carries the shell's layout choice down to the views inside it. Views that depend on it
// connect to expandedChanged, which fires only when the choice changes.
class ShellScope : public QObject {
    Q_OBJECT

public:
    explicit ShellScope(QWidget* shell);

    bool expanded() const { return _expanded; }
    void setExpanded(bool expanded);

    // The nearest scope above the widget (the widget itself included), or null.
    static ShellScope* of(const QWidget* widget);

signals:
    void expandedChanged(bool expanded);

private:
    bool _expanded = false;
};

// Whether views at this place use the wide layout: the nearest shell says so; elsewhere (root
// pages, dialogs, hooks without a view) the window is at least 840 px wide.
bool isExpanded(const QWidget* context);
// Width of the centred reading column for the available width.
double readingMeasure(const QWidget* context, double availableWidth);
// Where the wide layout's reading pane begins in the context's window; 0 when narrow.
double readingPaneLeft(const QWidget* context);

}  // namespace vellis
