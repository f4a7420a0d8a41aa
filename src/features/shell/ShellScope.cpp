#include "features/shell/ShellScope.h"

#include "features/shell/LayoutRules.h"

#include <QApplication>
#include <QWidget>

namespace vellis {
namespace {

// Code without a view asks about the window the person is looking at.
const QWidget* windowOf(const QWidget* context) {
    if (context) return context->window();
    if (QWidget* active = QApplication::activeWindow()) return active;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->isVisible()) return top;
    }
    return nullptr;
}

}  // namespace

ShellScope::ShellScope(QWidget* shell) : QObject(shell) {
    setObjectName(QStringLiteral("ShellScope"));
}

void ShellScope::setExpanded(bool expanded) {
    if (expanded == _expanded) return;
    _expanded = expanded;
    emit expandedChanged(expanded);
}

ShellScope* ShellScope::of(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* scope = w->findChild<ShellScope*>(QString(), Qt::FindDirectChildrenOnly)) return scope;
    }
    return nullptr;
}

bool isExpanded(const QWidget* context) {
    if (const ShellScope* scope = ShellScope::of(context)) return scope->expanded();
    const QWidget* window = windowOf(context);
    return window && layout::isExpandedWidth(window->width());
}

double readingMeasure(const QWidget* context, double availableWidth) {
    return layout::readingMeasureFor(isExpanded(context), availableWidth);
}

double readingPaneLeft(const QWidget* context) {
    const QWidget* window = windowOf(context);
    return window ? layout::readingPaneLeftFor(window->width()) : 0.0;
}

}  // namespace vellis
