/*
 * Grows a flat list of nodes, dropping empty text, and lets wrap() fold the end of the list into
 * one nested node. Plain text may join the leaf before it rather than take the index mark() gave;
 * a classed leaf with text takes it.
 */
#include "core/text/highlight/NodeBuilder.h"

namespace vellis {

void NodeBuilder::plain(QStringView text) {
    if (text.isEmpty()) return;
    if (!_nodes.isEmpty()) {
        HighlightNode& last = _nodes.last();
        if (last.className.isEmpty() && last.children.isEmpty()) {
            last.value += text;
            return;
        }
    }
    _nodes.append(HighlightNode::leaf(QString(), text.toString()));
}

void NodeBuilder::leaf(const QString& className, QStringView text) {
    if (className.isEmpty()) {
        plain(text);
        return;
    }
    if (!text.isEmpty()) _nodes.append(HighlightNode::leaf(className, text.toString()));
}

void NodeBuilder::wrap(qsizetype from, const QString& className) {
    QList<HighlightNode> parts(_nodes.begin() + from, _nodes.end());
    _nodes.erase(_nodes.begin() + from, _nodes.end());
    _nodes.append(HighlightNode::inner(className, std::move(parts)));
}

void NodeBuilder::relabel(qsizetype index, const QString& className) {
    // Only the class changes; the text stays, and the index must name an existing node.
    _nodes[index].className = className;
}

}  // namespace vellis
