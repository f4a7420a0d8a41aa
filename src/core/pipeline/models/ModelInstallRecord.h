#pragma once

#include <QString>

#include <optional>

namespace vellis {

// What the program knows of one model file it put in place (or checked once).
struct ModelInstallEntry {
    // Whether the file loads, as a child process found before the program first loaded it.
    enum class LoadCheck { pending, passed, failed };

    qint64 size = 0;
    QString sha256;  // lower-case hexadecimal digest the file was verified against; empty when unknown
    LoadCheck loadCheck = LoadCheck::pending;
    QString problem;  // failed: why the file is refused

    bool operator==(const ModelInstallEntry&) const = default;
};

// The record of the model files in one folder, kept beside them as "model-installs.json" and
// replaced whole (AtomicFileWriter), so an interrupted write leaves the old record or the new one.
// A later launch tells a file that was damaged or replaced since by its size, without hashing
// gigabytes. The record is local to this device: it is never synced, and a missing or unreadable
// record only means the files in its folder are checked again.
class ModelInstallRecord {
public:
    static const QString fileName;

    explicit ModelInstallRecord(QString folder);
    // The record of the folder that holds modelPath.
    static ModelInstallRecord beside(const QString& modelPath);

    std::optional<ModelInstallEntry> entry(const QString& modelFileName) const;
    // Throw ModelFileException naming the record when it cannot be written.
    void put(const QString& modelFileName, const ModelInstallEntry& entry);
    void remove(const QString& modelFileName);

    // Records a file that a verified download has just moved into place: the size and digest that
    // were checked; its load is still to be checked.
    static void recordVerifiedDownload(const QString& modelPath, qint64 size, const QString& sha256);

    const QString& path() const { return _path; }

private:
    QString _path;
};

}  // namespace vellis
