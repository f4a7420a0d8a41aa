#include "core/pipeline/models/ModelInstallRecord.h"

#include "base/framework/AtomicFileWriter.h"
#include "core/pipeline/models/ModelDownloadErrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <nlohmann/json.hpp>

namespace vellis {
namespace {

using Json = nlohmann::ordered_json;
using LoadCheck = ModelInstallEntry::LoadCheck;

const char* loadCheckName(LoadCheck check) {
    switch (check) {
        case LoadCheck::pending:
            return "pending";
        case LoadCheck::passed:
            return "passed";
        case LoadCheck::failed:
            return "failed";
    }
    return "pending";
}

std::optional<LoadCheck> loadCheckFromName(const std::string& name) {
    for (LoadCheck check : {LoadCheck::pending, LoadCheck::passed, LoadCheck::failed})
        if (name == loadCheckName(check)) return check;
    return std::nullopt;
}

// The files object of the record; empty when the record is missing or unreadable.
Json readFiles(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return Json::object();
    const QByteArray bytes = file.readAll();
    const Json record = Json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (!record.is_object()) return Json::object();
    const auto files = record.find("files");
    if (files == record.end() || !files->is_object()) return Json::object();
    return *files;
}

void writeFiles(const QString& path, const Json& files) {
    Json record = Json::object();
    record["files"] = files;
    const std::string text = record.dump(2);
    QDir().mkpath(QFileInfo(path).absolutePath());
    try {
        writeFileAtomically(path, QByteArrayView(text.data(), qsizetype(text.size())));
    } catch (const FileWriteError& error) {
        throw ModelFileException(QStringLiteral("Cannot record the installed models in ") + path +
                                 QStringLiteral(": ") + error.reason());
    }
}

}  // namespace

const QString ModelInstallRecord::fileName = QStringLiteral("model-installs.json");

ModelInstallRecord::ModelInstallRecord(QString folder) : _path(QDir(folder).filePath(fileName)) {}

ModelInstallRecord ModelInstallRecord::beside(const QString& modelPath) {
    return ModelInstallRecord(QFileInfo(modelPath).absolutePath());
}

std::optional<ModelInstallEntry> ModelInstallRecord::entry(const QString& modelFileName) const {
    const Json files = readFiles(_path);
    const auto found = files.find(modelFileName.toStdString());
    if (found == files.end() || !found->is_object()) return std::nullopt;
    const Json& value = *found;
    const auto size = value.find("size");
    const auto digest = value.find("sha256");
    const auto loads = value.find("loads");
    if (size == value.end() || !size->is_number_integer() || digest == value.end() || !digest->is_string() ||
        loads == value.end() || !loads->is_string())
        return std::nullopt;
    const std::optional<LoadCheck> check = loadCheckFromName(loads->get<std::string>());
    if (!check) return std::nullopt;
    ModelInstallEntry entry;
    entry.size = size->get<qint64>();
    entry.sha256 = QString::fromStdString(digest->get<std::string>());
    entry.loadCheck = *check;
    const auto problem = value.find("problem");
    if (problem != value.end() && problem->is_string())
        entry.problem = QString::fromStdString(problem->get<std::string>());
    return entry;
}

void ModelInstallRecord::put(const QString& modelFileName, const ModelInstallEntry& entry) {
    Json files = readFiles(_path);
    Json value = Json::object();
    value["size"] = entry.size;
    value["sha256"] = entry.sha256.toStdString();
    value["loads"] = loadCheckName(entry.loadCheck);
    if (!entry.problem.isEmpty()) value["problem"] = entry.problem.toStdString();
    files[modelFileName.toStdString()] = value;
    writeFiles(_path, files);
}

void ModelInstallRecord::remove(const QString& modelFileName) {
    Json files = readFiles(_path);
    if (files.erase(modelFileName.toStdString()) > 0) writeFiles(_path, files);
}

void ModelInstallRecord::recordVerifiedDownload(const QString& modelPath, qint64 size,
                                                const QString& sha256) {
    ModelInstallEntry entry;
    entry.size = size;
    entry.sha256 = sha256.toLower();
    beside(modelPath).put(QFileInfo(modelPath).fileName(), entry);
}

}  // namespace vellis
