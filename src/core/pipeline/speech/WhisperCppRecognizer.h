#pragma once

#if defined(VELLIS_HAVE_WHISPER)

#include "core/pipeline/speech/SpeechRecognizer.h"

#include <memory>

namespace vellis {

// The recogniser backed by the whisper.cpp library. The model context is kept between requests;
// requests on one context run one at a time, each on a worker thread.
class WhisperCppRecognizer final : public SpeechRecognizer {
public:
    ~WhisperCppRecognizer() override;

    QCoro::Task<> load(const QString& modelPath) override;
    QCoro::Task<QString> transcribeWav(const QString& wavPath, const SpeechRequest& request) override;
    void release() override;

private:
    struct Context;
    std::shared_ptr<Context> _context;
};

}  // namespace vellis

#endif
