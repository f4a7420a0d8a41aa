#include "core/text/highlight/HighlightNode.h"

namespace vellis {

namespace {

void append(const QList<HighlightNode>& nodes, QString& out) {
    for (const HighlightNode& node : nodes) {
        out += node.value;
        append(node.children, out);
    }
}

}  // namespace

QString joinedText(const QList<HighlightNode>& nodes) {
    QString out;
    append(nodes, out);
    return out;
}

}  // namespace vellis
