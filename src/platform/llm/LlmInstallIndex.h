#pragma once

#include "platform/llm/LlmRuntime.h"

#include <QHash>
#include <QString>

#include <optional>

namespace vellis {

// The runtime's record of its installed model files, by file name, with each one's model family.
// Kept as JSON beside the files and replaced whole, so an interrupted write leaves the old record
// or the new one. Unreadable records count as empty: the models are then installed afresh.
class LlmInstallIndex {
public:
    explicit LlmInstallIndex(QString path) : _path(std::move(path)) {}

    std::optional<LlmModelFamily> familyOf(const QString& fileName) const;
    // Throw LlmRuntimeError when the record cannot be written.
    void put(const QString& fileName, LlmModelFamily family);
    void remove(const QString& fileName);

private:
    QHash<QString, LlmModelFamily> read() const;
    void write(const QHash<QString, LlmModelFamily>& entries) const;

    QString _path;
};

}  // namespace vellis
