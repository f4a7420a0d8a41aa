#pragma once

#include "base/framework/Clock.h"
#include "core/data/model/NoteStyle.h"
#include "core/pipeline/shaping/SummaryParsing.h"
#include "platform/llm/LlmRuntime.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <coroutine>
#include <functional>
#include <memory>
#include <vector>

namespace vellis {

// Receives the whole draft so far (not a delta), unsanitised, each time it changes.
using PartialTextCallback = std::function<void(const QString& draft)>;

// The shaper over one opened language model: turns a transcript into a Markdown note, writes a
// summary and a title. Inputs longer than the character budget are shaped chunk by chunk.
// The owner calls haltAndWait() before it closes the model, then drops the shaper.
class GemmaService {
public:
    static constexpr int kAttempts = 3;
    static constexpr int kDefaultMinLength = 40;
    static constexpr qint64 kPartialIntervalMs = 90;
    static constexpr qsizetype kTitleInputLength = 1200;

    GemmaService(std::shared_ptr<LlmRuntimeModel> model, int charBudget,
                 const Clock& clock = SystemClock::instance());
    GemmaService(const GemmaService&) = delete;
    GemmaService& operator=(const GemmaService&) = delete;

    // The note body in the style (for prose with its "# " title line).
    QCoro::Task<QString> structure(QString transcript, NoteStyle style, PartialTextCallback onPartial,
                                   QString outlinePrompt, QString prosePrompt);
    QCoro::Task<ShapedSummary> summarize(QString text, QString summaryPrompt);
    QCoro::Task<QString> titleFor(QString text);

    // Stops the running generation, lets no further attempt or chunk start, and completes when
    // no generation runs any more.
    QCoro::Task<> haltAndWait();

    bool isHalted() const { return _halted; }
    int charBudget() const { return _charBudget; }

    // Each retry samples warmer: seeds 1, 2, 3; top-K 40, 80, 120; temperature 0.6, 1.1, 1.6.
    static LlmSamplerConfig samplerForAttempt(int attempt);

private:
    class IdleAwaiter;

    QCoro::Task<QString> generate(QString prompt, int minLength = kDefaultMinLength,
                                  PartialTextCallback onPartial = {});
    QCoro::Task<QString> respond(std::shared_ptr<LlmSession> session, QString message,
                                 PartialTextCallback onPartial);
    QCoro::Task<ShapedSummary> summarizeInChunks(QStringList chunks, QString summaryPrompt);
    void generationEnded();

    std::shared_ptr<LlmRuntimeModel> _model;
    int _charBudget;
    const Clock& _clock;
    int _inFlight = 0;
    bool _halted = false;
    std::shared_ptr<LlmSession> _currentSession;
    std::vector<std::coroutine_handle<>> _idleWaiters;
};

}  // namespace vellis
