#pragma once

#include "core/pipeline/audio/AsyncEvent.h"
#include "core/pipeline/models/ModelDownloadErrors.h"
#include "core/pipeline/models/ModelInstallRecord.h"
#include "core/pipeline/speech/ModelFileFetcher.h"
#include "core/pipeline/speech/SpeechRecognizer.h"

#include "fakes/LoopbackModelHost.h"
#include "fakes/ScriptedLoadProbe.h"

#include "PrivateAppDataFolder.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>

#include <deque>
#include <exception>
#include <memory>
#include <vector>

namespace vellis::testing {

// A scripted speech recogniser: every recogniser the factory makes reports into this one record.
class FakeSpeechBackend {
public:
    struct Request {
        QString wavPath;
        SpeechRequest settings;
    };

    class Recognizer final : public SpeechRecognizer {
    public:
        explicit Recognizer(FakeSpeechBackend& backend) : _backend(backend) {}

        QCoro::Task<> load(const QString& modelPath) override {
            _backend.loadedPaths.push_back(modelPath);
            if (_backend.failingLoads > 0) {
                --_backend.failingLoads;
                throw SpeechRecognitionError("model file is damaged");
            }
            ++_backend.liveModels;
            _isLoaded = true;
            co_return;
        }

        QCoro::Task<QString> transcribeWav(const QString& wavPath, const SpeechRequest& request) override {
            FakeSpeechBackend& backend = _backend;
            backend.requests.push_back({wavPath, request});
            ++backend.running;
            if (backend.holdRequests) co_await backend.answer.wait();
            --backend.running;
            backend.events.push_back(QStringLiteral("answered"));
            if (backend.answers.empty()) co_return QString();
            const QString answer = backend.answers.front();
            backend.answers.pop_front();
            if (answer == QLatin1String("!fail")) throw SpeechRecognitionError("request failed");
            co_return answer;
        }

        void release() override {
            if (!_isLoaded) return;
            _isLoaded = false;
            --_backend.liveModels;
            _backend.events.push_back(QStringLiteral("released"));
        }

    private:
        FakeSpeechBackend& _backend;
        bool _isLoaded = false;
    };

    SpeechRecognizerFactory factory() {
        return [this] { return std::make_shared<Recognizer>(*this); };
    }

    std::vector<QString> loadedPaths;
    std::vector<Request> requests;
    std::deque<QString> answers;
    QStringList events;
    int failingLoads = 0;
    int liveModels = 0;
    int running = 0;
    bool holdRequests = false;
    AsyncEvent answer;
};

// Puts a small file in place instead of downloading, or fails as scripted.
class FakeModelFileFetcher final : public ModelFileFetcher {
public:
    struct Call {
        QString destinationPath;
        QString fileName;
        QUrl url;
        bool hasCancelToken;
    };

    QCoro::Task<> fetch(QString destinationPath, QString fileName, QUrl url, DownloadProgress onProgress,
                        std::shared_ptr<DownloadCancelToken> cancel) override {
        calls.push_back({destinationPath, fileName, url, cancel != nullptr});
        // Like a download, the answer comes later.
        co_await suspendFor(2);
        if (holdFetches) {
            ++held;
            co_await release.wait();
            --held;
        }
        // Like the real download, a cancel is noticed at the next received piece.
        if (cancel && cancel->isCancelled()) throw DownloadCancelledException("Download cancelled");
        if (onProgress) onProgress(0.5);
        if (failure) std::rethrow_exception(failure);
        QDir().mkpath(QFileInfo(destinationPath).absolutePath());
        QFile file(destinationPath);
        file.open(QIODevice::WriteOnly);
        file.write(body);
        file.close();
        // As the verified download records it; its load is checked next.
        ModelInstallRecord::recordVerifiedDownload(destinationPath, body.size(), sha256Hex(body));
        if (onProgress) onProgress(1.0);
        co_return;
    }

    std::vector<Call> calls;
    QByteArray body = "model";  // what every fetch puts in place
    std::exception_ptr failure;
    // Held fetches wait until the test fires `release`.
    bool holdFetches = false;
    int held = 0;
    AsyncEvent release;
};

}  // namespace vellis::testing
