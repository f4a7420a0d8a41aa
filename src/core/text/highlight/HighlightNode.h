#pragma once

#include <QList>
#include <QString>

namespace vellis {

// One node of highlighted code: a leaf holds a piece of the text, an inner node holds parts.
// Either may carry a class name; a leaf without one is plain code.
struct HighlightNode {
    QString className;
    QString value;
    QList<HighlightNode> children;

    static HighlightNode leaf(const QString& className, const QString& value) {
        return {className, value, {}};
    }
    static HighlightNode inner(const QString& className, QList<HighlightNode> children) {
        return {className, QString(), std::move(children)};
    }

    bool operator==(const HighlightNode&) const = default;
};

// A parse: how well the language fits (higher is better) and the nodes, whose leaves joined in
// order give the code back exactly.
struct HighlightResult {
    int relevance = 0;
    QList<HighlightNode> nodes;
};

// The leaves of the nodes joined in order.
QString joinedText(const QList<HighlightNode>& nodes);

}  // namespace vellis
