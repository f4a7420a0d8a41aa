#include "ManualClock.h"
#include "TestSupport.h"
#include "base/framework/EventLog.h"
#include "platform/ggml/GgmlSetup.h"

#include <gtest/gtest.h>

namespace vellis {
namespace {

using testing::CapturedLogCategory;
using testing::CapturedStderr;
using testing::TempFolder;

TEST(GgmlLog, ErrorsBecomeOneEventEachAndNothingReachesTheConsole) {
    TempFolder folder;
    testing::ManualClock clock;
    EventLog log(clock);
    testing::runTask(log.init(folder.path()));
    CapturedStderr console;
    {
        CapturedLogCategory ggml(QStringLiteral("vellis.models.ggml"));
        struct Piece {
            ggml_log_level level;
            const char* text;
        };
        // As the libraries send them: progress, a warning, an error in pieces, an error whole.
        const Piece pieces[] = {
            {GGML_LOG_LEVEL_INFO, "whisper_init_from_file: loading model\n"},
            {GGML_LOG_LEVEL_CONT, "...."},
            {GGML_LOG_LEVEL_WARN, "llama_context: n_ctx_per_seq (512) < n_ctx_train (8192)\n"},
            {GGML_LOG_LEVEL_ERROR, "llama_model_load: error loading model: "},
            {GGML_LOG_LEVEL_CONT, "invalid magic\n"},
            {GGML_LOG_LEVEL_DEBUG, "ggml_backend: done\n"},
            {GGML_LOG_LEVEL_ERROR, "whisper_model_load: bad vocab\n"},
        };
        for (const Piece& piece : pieces) routeGgmlLog(piece.level, piece.text, &log);
        EXPECT_EQ(ggml.messages(), (QStringList{"whisper_init_from_file: loading model", "....",
                                                "llama_context: n_ctx_per_seq (512) < n_ctx_train (8192)",
                                                "ggml_backend: done"}));
    }
    // With the category off, as it is by default, a warning goes nowhere.
    routeGgmlLog(GGML_LOG_LEVEL_WARN, "a warning nobody asked for\n", &log);
    log.waitForWrites();
    QStringList events;
    for (const QString& line :
         QString::fromUtf8(testing::readFileBytes(folder.file(EventLog::currentFileName)))
             .split('\n', Qt::SkipEmptyParts))
        events << line.section(' ', 1);
    EXPECT_EQ(events, (QStringList{"models.ggml-error llama_model_load: error loading model: invalid magic",
                                   "models.ggml-error whisper_model_load: bad vocab"}));
    const QByteArray said = console.text();
    EXPECT_TRUE(said.isEmpty()) << said.toStdString();
}

}  // namespace
}  // namespace vellis
