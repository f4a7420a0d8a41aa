#include "core/pipeline/shaping/GemmaService.h"

#include "core/pipeline/shaping/ChunkText.h"
#include "core/pipeline/shaping/OutputSanitizer.h"
#include "core/pipeline/shaping/ShapingPrompts.h"

#include <QCoreApplication>

#include <exception>
#include <optional>
#include <utility>

namespace vellis {
namespace {

const QString kChunkSeparator = QStringLiteral("\n\n");
constexpr qsizetype kMaxFallbackPoints = 5;

QString finished(const QString& answer) {
    return sanitizeGeneratedText(answer.trimmed());
}

QString bulletList(const QStringList& points) {
    QStringList lines;
    for (const QString& point : points) lines.append(QStringLiteral("- ") + point);
    return lines.join(QLatin1Char('\n'));
}

}  // namespace

// Resumes haltAndWait() from the event loop once the last generation has ended, so the
// generation's own frame is done before the owner may drop the shaper.
class GemmaService::IdleAwaiter {
public:
    explicit IdleAwaiter(GemmaService& service) : _service(service) {}
    bool await_ready() const noexcept { return _service._inFlight == 0; }
    void await_suspend(std::coroutine_handle<> handle) { _service._idleWaiters.push_back(handle); }
    void await_resume() const noexcept {}

private:
    GemmaService& _service;
};

GemmaService::GemmaService(std::shared_ptr<LlmRuntimeModel> model, int charBudget, const Clock& clock)
    : _model(std::move(model)), _charBudget(charBudget), _clock(clock) {}

LlmSamplerConfig GemmaService::samplerForAttempt(int attempt) {
    return LlmSamplerConfig{attempt + 1, 40 + 40 * attempt, 0.6 + 0.5 * attempt};
}

QCoro::Task<QString> GemmaService::structure(QString transcript, NoteStyle style,
                                             PartialTextCallback onPartial, QString outlinePrompt,
                                             QString prosePrompt) {
    const QStringList chunks = chunkText(transcript, _charBudget);
    if (chunks.size() <= 1) {
        co_return co_await generate(buildStructurePrompt(transcript, style, outlinePrompt, prosePrompt),
                                    kDefaultMinLength, onPartial);
    }
    const QString stylePrompt = style == NoteStyle::prose ? prosePrompt : outlinePrompt;
    QStringList shaped;
    for (const QString& chunk : chunks) {
        if (_halted) break;
        PartialTextCallback chunkPartial;
        if (onPartial) {
            chunkPartial = [&shaped, &onPartial](const QString& draft) {
                onPartial((QStringList(shaped) << draft).join(kChunkSeparator));
            };
        }
        shaped.append(co_await generate(stylePrompt + QStringLiteral("\n\nTranscript:\n") + chunk,
                                        kDefaultMinLength, chunkPartial));
    }
    co_return shaped.join(kChunkSeparator);
}

QCoro::Task<ShapedSummary> GemmaService::summarize(QString text, QString summaryPrompt) {
    const QStringList chunks = chunkText(text, _charBudget);
    if (chunks.size() <= 1)
        co_return parseSummary(co_await generate(buildSummaryPrompt(text, summaryPrompt)));
    co_return co_await summarizeInChunks(chunks, summaryPrompt);
}

QCoro::Task<ShapedSummary> GemmaService::summarizeInChunks(QStringList chunks, QString summaryPrompt) {
    ShapedSummary collected;
    for (const QString& chunk : chunks) {
        if (_halted) break;
        const ShapedSummary part =
            parseSummary(co_await generate(summaryPrompt + QStringLiteral("\n\nText:\n") + chunk));
        collected.points.append(part.points);
        if (collected.title.isEmpty()) collected.title = part.title;
    }
    if (collected.points.isEmpty()) co_return collected;

    const QStringList fallbackPoints = collected.points.mid(0, kMaxFallbackPoints);
    const QString joined = bulletList(collected.points);
    if (joined.size() > _charBudget) co_return ShapedSummary{collected.title, fallbackPoints};

    const ShapedSummary merged = parseSummary(co_await generate(buildSummaryPrompt(joined, summaryPrompt)));
    co_return ShapedSummary{merged.title.isEmpty() ? collected.title : merged.title,
                            merged.points.isEmpty() ? fallbackPoints : merged.points};
}

QCoro::Task<QString> GemmaService::titleFor(QString text) {
    co_return conciseTitle(co_await generate(buildTitlePrompt(text.left(kTitleInputLength)), 1));
}

QCoro::Task<> GemmaService::haltAndWait() {
    _halted = true;
    if (const std::shared_ptr<LlmSession> session = _currentSession) {
        try {
            session->stopGeneration();
        } catch (const std::exception&) {
            // The stream ends on its own soon enough; a refused stop changes nothing.
        }
    }
    co_await IdleAwaiter(*this);
}

QCoro::Task<QString> GemmaService::generate(QString prompt, int minLength, PartialTextCallback onPartial) {
    ++_inFlight;
    QString result;
    std::exception_ptr failure;
    try {
        for (int attempt = 0; attempt < kAttempts && !_halted; ++attempt) {
            const std::shared_ptr<LlmSession> session =
                co_await _model->createSession(samplerForAttempt(attempt));
            _currentSession = session;
            const QString message = attempt == 0 ? prompt : prompt + retryReminder();
            std::exception_ptr attemptFailure;
            try {
                result = co_await respond(session, message, onPartial);
            } catch (const std::exception&) {
                attemptFailure = std::current_exception();  // raised once the session is closed
            }
            _currentSession.reset();
            try {
                co_await session->close();
            } catch (const std::exception&) {
                if (!attemptFailure) attemptFailure = std::current_exception();
            }
            if (attemptFailure) std::rethrow_exception(attemptFailure);
            if (result.size() >= minLength) break;
            if (onPartial) onPartial(QString());
        }
    } catch (const std::exception&) {
        failure = std::current_exception();  // raised once this generation counts as ended
    }
    generationEnded();
    if (failure) std::rethrow_exception(failure);
    co_return result;
}

QCoro::Task<QString> GemmaService::respond(std::shared_ptr<LlmSession> session, QString message,
                                           PartialTextCallback onPartial) {
    if (!onPartial) co_return finished(co_await session->sendMessage(message));

    QString draft;
    const qint64 startedAt = _clock.nowMs();
    std::optional<qint64> lastCallAt;
    // A named callback and task: a lambda written inside the co_await expression is a temporary
    // that some compilers destroy twice.
    LlmSession::PieceCallback onPiece = [&](const QString& piece) {
        draft += piece;
        const qint64 elapsed = _clock.nowMs() - startedAt;
        // A clock that stepped back counts as due, so the draft never stalls.
        if (!lastCallAt || elapsed - *lastCallAt >= kPartialIntervalMs || elapsed < *lastCallAt) {
            lastCallAt = elapsed;
            onPartial(draft);
        }
    };
    QCoro::Task<> streaming = session->streamMessage(message, std::move(onPiece));
    co_await streaming;
    onPartial(draft);
    co_return finished(draft);
}

void GemmaService::generationEnded() {
    if (--_inFlight > 0 || _idleWaiters.empty()) return;
    for (const std::coroutine_handle<> waiter : std::exchange(_idleWaiters, {})) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [waiter] { waiter.resume(); }, Qt::QueuedConnection);
    }
}

}  // namespace vellis
