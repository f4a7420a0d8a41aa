#pragma once

#include "core/text/highlight/HighlightNode.h"

#include <QStringView>

namespace vellis {

// Collects a lexer's output. Neighbouring plain pieces become one leaf, so that a name and the
// parenthesis after it stay together for the call-site colouring.
class NodeBuilder {
public:
    void plain(QStringView text);
    void leaf(const QString& className, QStringView text);

    // The index the next node will get.
    qsizetype mark() const { return _nodes.size(); }
    // Moves the nodes from `from` on into one inner node of the class.
    void wrap(qsizetype from, const QString& className);
    // Gives the leaf at `index` another class.
    void relabel(qsizetype index, const QString& className);

    QList<HighlightNode> take() { return std::move(_nodes); }

private:
    QList<HighlightNode> _nodes;
};

}  // namespace vellis
