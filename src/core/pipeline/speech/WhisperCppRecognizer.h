#pragma once

#include "core/pipeline/speech/SpeechRecognizer.h"

#include <memory>

namespace vellis {

// The recogniser backed by the whisper.cpp library. The model context is kept between requests;
// requests run one at a time, all on one compute thread of their own. A model file that cannot be
// read (missing, empty, cut short, not a speech model) fails its load with SpeechRecognitionError
// naming the file, and the file is left where it is.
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
