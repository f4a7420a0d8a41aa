#include "platform/llm/LlamaCppRuntime.h"

#include "platform/llm/LlamaCppContext.h"
#include "platform/llm/LlamaCppModel.h"
#include "platform/llm/LlmWorkerJob.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vellis {
namespace {

const QString kIndexFileName = QStringLiteral("installed-models.json");

bool isGgufFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(4) == QByteArrayLiteral("GGUF");
}

bool isPlainFileName(const QString& fileName) {
    return !fileName.isEmpty() && fileName != QLatin1String(".") && fileName != QLatin1String("..") &&
           !fileName.contains(QLatin1Char('/')) && !fileName.contains(QLatin1Char('\\'));
}

// Copies through a working file renamed into place, so the target is never half written.
void copyInto(const QString& source, const QString& target) {
    const QString working = target + QStringLiteral(".part");
    QFile::remove(working);
    QDir().mkpath(QFileInfo(target).absolutePath());
    if (!QFile::copy(source, working)) {
        QFile::remove(working);
        throw LlmRuntimeError(QStringLiteral("Cannot copy the language model ") + source +
                              QStringLiteral(" to ") + target);
    }
    QFile::remove(target);
    if (!QFile::rename(working, target)) {
        QFile::remove(working);
        throw LlmRuntimeError(QStringLiteral("Cannot put the language model in place at ") + target);
    }
}

}  // namespace

LlamaCppRuntime::LlamaCppRuntime(QString modelsFolder)
    : _modelsFolder(std::move(modelsFolder)), _index(QDir(_modelsFolder).filePath(kIndexFileName)) {}

LlamaCppRuntime::~LlamaCppRuntime() {
    _abandonLoads->store(true);
}

QString LlamaCppRuntime::installedPath(const QString& fileName) const {
    if (!isPlainFileName(fileName) || fileName == kIndexFileName)
        throw LlmRuntimeError(QStringLiteral("\"") + fileName +
                              QStringLiteral("\" is not a model file name."));
    return QDir(_modelsFolder).filePath(fileName);
}

QCoro::Task<> LlamaCppRuntime::installFromFile(QString path, LlmModelFamily family) {
    const QString fileName = QFileInfo(path).fileName();
    const QString target = installedPath(fileName);
    QCoro::Task<bool> copying = runLlmJob([source = path, target] {
        if (!isGgufFile(source)) {
            throw LlmRuntimeError(QStringLiteral("The language model ") + source +
                                  QStringLiteral(" is not a GGUF model file."));
        }
        if (QFileInfo(source).canonicalFilePath() != QFileInfo(target).canonicalFilePath())
            copyInto(source, target);
        return true;
    });
    co_await copying;
    _index.put(fileName, family);
}

QCoro::Task<std::shared_ptr<LlmRuntimeModel>> LlamaCppRuntime::open(QString fileName, int maxTokens,
                                                                    LlmBackend) {
    const QString path = installedPath(fileName);
    const std::optional<LlmModelFamily> family = _index.familyOf(fileName);
    if (!family || !QFileInfo(path).isFile())
        throw LlmRuntimeError(QStringLiteral("The language model ") + fileName +
                              QStringLiteral(" is not installed."));
    QCoro::Task<std::shared_ptr<LlamaCppContext>> loading = runLlmJob(
        [path = path.toStdString(), maxTokens, family = *family, abandon = _abandonLoads] {
            return LlamaCppContext::load(path, maxTokens, family, [abandon] { return !abandon->load(); });
        },
        llmComputeThread());
    std::shared_ptr<LlamaCppContext> context = co_await loading;
    co_return std::make_shared<LlamaCppModel>(std::move(context));
}

QCoro::Task<bool> LlamaCppRuntime::isInstalled(QString fileName) {
    if (!isPlainFileName(fileName) || fileName == kIndexFileName) co_return false;
    const QFileInfo file(installedPath(fileName));
    co_return _index.familyOf(fileName).has_value() && file.isFile() && file.size() >= 1;
}

QCoro::Task<> LlamaCppRuntime::uninstall(QString fileName) {
    const QString path = installedPath(fileName);
    _index.remove(fileName);
    if (QFileInfo::exists(path) && !QFile::remove(path))
        throw LlmRuntimeError(QStringLiteral("Cannot remove the language model ") + path);
    co_return;
}

}  // namespace vellis
