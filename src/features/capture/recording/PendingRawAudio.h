#pragma once

#include <QByteArrayView>
#include <QFile>
#include <QString>

#include <memory>

namespace vellis {

// The raw microphone bytes of a recording that keeps its audio, written unchanged to the
// recording's pending file as they arrive. A write that fails is dropped: the recording goes on,
// and what reached the file is what can be kept.
class PendingRawAudio {
public:
    // Creates the file's folder and a new file at path, replacing one there. Throws VellisError
    // when either cannot be made.
    static std::unique_ptr<PendingRawAudio> create(const QString& path);

    void write(QByteArrayView chunk);
    // Flushes and closes; failures are ignored. The file stays.
    void close();

    const QString& path() const { return _path; }

private:
    explicit PendingRawAudio(QString path) : _path(std::move(path)), _file(_path) {}

    QString _path;
    QFile _file;
};

}  // namespace vellis
