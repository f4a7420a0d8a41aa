#include "platform/llm/LlmInstallIndex.h"

#include "base/framework/AtomicFileWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace vellis {
namespace {

QString familyName(LlmModelFamily family) {
    switch (family) {
        case LlmModelFamily::GemmaInstructionTuned:
            return QStringLiteral("gemma-instruction-tuned");
        case LlmModelFamily::General:
            return QStringLiteral("general");
    }
    return QStringLiteral("general");
}

std::optional<LlmModelFamily> familyFromName(const QString& name) {
    for (LlmModelFamily family : {LlmModelFamily::GemmaInstructionTuned, LlmModelFamily::General})
        if (familyName(family) == name) return family;
    return std::nullopt;
}

}  // namespace

std::optional<LlmModelFamily> LlmInstallIndex::familyOf(const QString& fileName) const {
    const auto entries = read();
    const auto found = entries.constFind(fileName);
    if (found == entries.constEnd()) return std::nullopt;
    return *found;
}

void LlmInstallIndex::put(const QString& fileName, LlmModelFamily family) {
    auto entries = read();
    entries.insert(fileName, family);
    write(entries);
}

void LlmInstallIndex::remove(const QString& fileName) {
    auto entries = read();
    if (entries.remove(fileName) > 0) write(entries);
}

QHash<QString, LlmModelFamily> LlmInstallIndex::read() const {
    QFile file(_path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
    QHash<QString, LlmModelFamily> entries;
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (const auto family = familyFromName(it.value().toString())) entries.insert(it.key(), *family);
    }
    return entries;
}

void LlmInstallIndex::write(const QHash<QString, LlmModelFamily>& entries) const {
    QJsonObject object;
    for (auto it = entries.begin(); it != entries.end(); ++it)
        object.insert(it.key(), familyName(it.value()));
    QDir().mkpath(QFileInfo(_path).absolutePath());
    try {
        writeFileAtomically(_path, QJsonDocument(object).toJson());
    } catch (const FileWriteError& error) {
        throw LlmRuntimeError(QStringLiteral("Cannot record the installed language models in ") + _path +
                              QStringLiteral(": ") + error.reason());
    }
}

}  // namespace vellis
