#pragma once

#include "core/text/CodeHighlighting.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace vellis {

class CodeText;

// Colours code views by the highlighting of their (code, language), working each pair out once.
// Small code is highlighted at once; larger code stays plain while a worker highlights it, then
// every view still waiting for that pair takes its colours. A view gone by then is skipped.
class CodeHighlightCache {
public:
    static CodeHighlightCache& shared();

    // Code up to this many characters is highlighted on the spot.
    static constexpr qsizetype kHighlightInPlaceLimit = 4000;

    void colour(CodeText* view, const QString& language);

    // The spans already worked out for the pair, if any (empty: drawn plain).
    std::optional<QList<CodeSpan>> known(const QString& code, const QString& language) const;
    // Pairs being highlighted on a worker right now.
    int pendingCount() const { return int(_waiting.size()); }

    // The spans of a code text: the chosen highlighting, or none when it stays plain.
    static QList<CodeSpan> spansFor(const QString& code, const QString& language);

private:
    using Key = QPair<QString, QString>;
    void remember(const Key& key, const QList<CodeSpan>& spans);
    void finish(const Key& key, const QList<CodeSpan>& spans);
    // Takes the cache by pointer: the shared cache lives as long as the program, past every task.
    static QCoro::Task<> highlightOnWorker(CodeHighlightCache* cache, Key key);

    static constexpr int kCapacity = 64;
    QHash<Key, QList<CodeSpan>> _known;
    QList<Key> _order;  // oldest first
    QHash<Key, QList<QPointer<CodeText>>> _waiting;
};

}  // namespace vellis
