#include "platform/llm/LlmWorkerJob.h"

namespace vellis {
namespace {

class SingleThreadPool : public QThreadPool {
public:
    SingleThreadPool() {
        setMaxThreadCount(1);
        setExpiryTimeout(-1);  // the thread, and its compute team, stay for the program's life
    }
};

}  // namespace

QThreadPool& llmComputeThread() {
    static SingleThreadPool pool;
    return pool;
}

}  // namespace vellis
