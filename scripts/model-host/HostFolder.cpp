#include "HostFolder.h"

#include "core/pipeline/models/ModelCatalogue.h"
#include "core/pipeline/models/ModelFileVerifier.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <nlohmann/json.hpp>

#include <stdexcept>

#include <unistd.h>

namespace vellis::modelhost {
namespace {

[[noreturn]] void fail(const QString& message) {
    throw std::runtime_error(message.toStdString());
}

// A hard link costs no space and keeps serving the file if its source is renamed; across file
// systems only a copy will do.
bool linkOrCopy(const QString& source, const QString& target) {
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
        if (!QFile::remove(target)) fail(QStringLiteral("cannot replace %1").arg(target));
    }
    if (::link(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) == 0)
        return false;
    if (!QFile::copy(source, target)) fail(QStringLiteral("cannot copy %1 to %2").arg(source, target));
    return true;
}

void writeWhole(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        fail(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
}

}  // namespace

bool isInside(const QString& path, const QString& folder) {
    const QString resolvedFolder = QFileInfo(folder).canonicalFilePath();
    if (resolvedFolder.isEmpty()) return false;
    // The key file may not exist yet: resolve the nearest folder above it that does.
    QFileInfo probe(path);
    QString rest;
    while (!probe.exists() && probe.absoluteFilePath() != QStringLiteral("/")) {
        rest = QLatin1Char('/') + probe.fileName() + rest;
        probe = QFileInfo(probe.absolutePath());
    }
    const QString resolved = probe.canonicalFilePath() + rest;
    return resolved == resolvedFolder || resolved.startsWith(resolvedFolder + QLatin1Char('/'));
}

HostFolderReport makeHostFolder(const QString& modelsFolder, const QString& servedFolder,
                                const SigningKey& key) {
    const QDir models(modelsFolder);
    if (!models.exists()) fail(QStringLiteral("no folder %1").arg(modelsFolder));
    const QStringList catalogue = modelHostFileNames();
    HostFolderReport report;
    for (const QString& name : models.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
        if (!catalogue.contains(name)) report.ignored << name;
    }
    const QDir served(QDir(servedFolder).filePath(QStringLiteral("models")));
    if (!QDir().mkpath(served.path())) fail(QStringLiteral("cannot create the folder %1").arg(served.path()));

    nlohmann::ordered_json artifacts = nlohmann::ordered_json::object();
    for (const QString& name : catalogue) {
        const QString source = models.filePath(name);
        if (!QFileInfo(source).isFile()) continue;
        const QString target = served.filePath(name);
        if (linkOrCopy(source, target)) report.copied << name;
        artifacts[name.toStdString()] = sha256OfFile(target).toStdString();
        report.served << name;
    }
    if (report.served.isEmpty()) {
        fail(QStringLiteral("%1 holds none of the catalogue's model files (%2)")
                 .arg(modelsFolder, catalogue.join(QStringLiteral(", "))));
    }
    nlohmann::ordered_json manifest;
    manifest["artifacts"] = artifacts;
    const QByteArray manifestBytes = QByteArray::fromStdString(manifest.dump(2)) + '\n';
    writeWhole(served.filePath(QStringLiteral("manifest.json")), manifestBytes);
    writeWhole(served.filePath(QStringLiteral("manifest.json.sig")), key.signatureFile(manifestBytes));
    return report;
}

}  // namespace vellis::modelhost
