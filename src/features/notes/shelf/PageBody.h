#pragma once

#include <QPointer>

class QVBoxLayout;
class QWidget;

namespace vellis {

// Puts `view` at the bottom of `page`'s column in place of `body` (the view shown before, if any),
// under the page's film grain when it has one.
void replacePageBody(QWidget* page, QVBoxLayout* column, QPointer<QWidget>& body, QWidget* view);

}  // namespace vellis
