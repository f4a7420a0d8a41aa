#include "platform/ggml/GgmlSetup.h"

#include "base/framework/EventLog.h"

#include <llama.h>

#include <QByteArray>
#include <QString>

#include <cstdlib>
#include <mutex>
#include <utility>

namespace vellis {

Q_LOGGING_CATEGORY(lcGgml, "vellis.models.ggml", QtWarningMsg)

namespace {

const QString kErrorEvent = QStringLiteral("models.ggml-error");

void logError(EventLog& log, QByteArray& line) {
    const QString text = QString::fromUtf8(std::exchange(line, {})).trimmed();
    if (!text.isEmpty()) log.log(kErrorEvent, text);
}

}  // namespace

void routeGgmlLog(ggml_log_level level, const char* text, void* eventLog) {
    EventLog& log = eventLog ? *static_cast<EventLog*>(eventLog) : EventLog::shared();
    // A message may come in pieces: a continuation belongs to the message before it, on the same
    // thread, and an error is logged once its line is whole.
    thread_local ggml_log_level lastLevel = GGML_LOG_LEVEL_INFO;
    thread_local QByteArray errorLine;
    if (level != GGML_LOG_LEVEL_CONT) {
        logError(log, errorLine);
        lastLevel = level;
    }
    if (lastLevel == GGML_LOG_LEVEL_ERROR) {
        errorLine += text;
        if (errorLine.endsWith('\n')) logError(log, errorLine);
        return;
    }
    qCDebug(lcGgml).noquote() << QString::fromUtf8(text).trimmed();
}

void prepareGgml() {
    static std::once_flag once;
    std::call_once(once, [] {
        setenv("GGML_NO_BACKTRACE", "1", 1);
        ggml_log_set(routeGgmlLog, nullptr);
        llama_log_set(routeGgmlLog, nullptr);
        llama_backend_init();
    });
}

}  // namespace vellis
