#include "features/capture/recording/PendingRawAudio.h"

#include "base/framework/PrivateFiles.h"
#include "base/framework/VellisError.h"

#include <QFileInfo>

namespace vellis {

std::unique_ptr<PendingRawAudio> PendingRawAudio::create(const QString& path) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!makePrivateFolder(folder))
        throw VellisError(QStringLiteral("Cannot create the folder %1").arg(folder));
    std::unique_ptr<PendingRawAudio> raw(new PendingRawAudio(path));
    if (!raw->_file.open(QIODevice::WriteOnly | QIODevice::Truncate, kOwnerOnlyFile))
        throw VellisError(QStringLiteral("Cannot write %1 (%2)").arg(path, raw->_file.errorString()));
    return raw;
}

void PendingRawAudio::write(QByteArrayView chunk) {
    if (_file.isOpen()) _file.write(chunk.data(), chunk.size());
}

void PendingRawAudio::close() {
    if (!_file.isOpen()) return;
    _file.flush();
    _file.close();
}

}  // namespace vellis
