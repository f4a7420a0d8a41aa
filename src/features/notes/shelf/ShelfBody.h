#pragma once

class QWidget;

namespace vellis {

// Shows `view` (a loading or error page) in a list screen's body in place of its list, or the list
// again when `view` is null. `body` has a QVBoxLayout holding `list` (its faded list) and at most
// one view, which goes.
void showInShelfBody(QWidget* body, QWidget* list, QWidget* view);

}  // namespace vellis
