/*
 * Gives code views their syntax colours from a bounded store of results. colour() goes one of
 * three ways: it uses a stored result, highlights on the spot, or starts a worker task whose
 * waiting list later views of the same pair join. Only spansFor(), which touches no state of the
 * cache, is handed to the worker; finish() then stores the result and serves the list.
 */
#include "ui/widgets/note/CodeHighlightCache.h"

#include "base/framework/RunDetached.h"
#include "base/framework/RunOnWorker.h"
#include "core/text/highlight/SyntaxHighlighter.h"
#include "ui/widgets/CodeText.h"

#include <QScopeGuard>

namespace vellis {

CodeHighlightCache& CodeHighlightCache::shared() {
    static CodeHighlightCache cache;
    return cache;
}

QList<CodeSpan> CodeHighlightCache::spansFor(const QString& code, const QString& language) {
    const std::optional<QList<HighlightNode>> nodes = highlightNodes(code, language, SyntaxHighlighter());
    return nodes ? hlSpans(*nodes) : QList<CodeSpan>();
}

std::optional<QList<CodeSpan>> CodeHighlightCache::known(const QString& code, const QString& language) const {
    const auto found = _known.constFind(Key(code, language));
    if (found == _known.cend()) return std::nullopt;
    return *found;
}

// A pair enters _order only when it is new, so both containers hold the same keys. The 65th pair
// pushes out the first one added; being read does not make a pair younger.
void CodeHighlightCache::remember(const Key& key, const QList<CodeSpan>& spans) {
    if (!_known.contains(key)) {
        _order.append(key);
        while (_order.size() > kCapacity) _known.remove(_order.takeFirst());
    }
    _known.insert(key, spans);
}

void CodeHighlightCache::finish(const Key& key, const QList<CodeSpan>& spans) {
    remember(key, spans);
    // The result is stored before the list is taken, so a colour() call made from here on finds it
    // and does not start a second task.
    const QList<QPointer<CodeText>> views = _waiting.take(key);
    for (const QPointer<CodeText>& view : views)
        if (view) view->setSpans(spans);
}

void CodeHighlightCache::colour(CodeText* view, const QString& language) {
    const Key key(view->code(), language);
    if (const auto found = _known.constFind(key); found != _known.cend()) {
        view->setSpans(*found);
        return;
    }
    if (view->code().size() <= kHighlightInPlaceLimit) {
        const QList<CodeSpan> spans = spansFor(key.first, key.second);
        remember(key, spans);
        view->setSpans(spans);
        return;
    }
    auto waiting = _waiting.find(key);
    if (waiting != _waiting.end()) {
        waiting->append(QPointer<CodeText>(view));
        return;
    }
    // The list must be there before the task starts, since finish() looks the views up in it.
    _waiting.insert(key, {QPointer<CodeText>(view)});
    runDetached(highlightOnWorker(this, key));
}

// The key is taken by value because the caller's copy may be gone once the coroutine suspends. A
// failure stores nothing, so a later colour() for the pair tries again.
QCoro::Task<> CodeHighlightCache::highlightOnWorker(CodeHighlightCache* cache, Key key) {
    // On a failure the views stay plain and nobody waits for this pair any more; the runner logs it.
    auto forget = qScopeGuard([cache, key] { cache->_waiting.remove(key); });
    const QList<CodeSpan> spans = co_await runOnWorker([key] { return spansFor(key.first, key.second); });
    // From here finish() empties the list itself; the guard would remove it before a view was
    // served only if the await threw.
    forget.dismiss();
    cache->finish(key, spans);
}

}  // namespace vellis
