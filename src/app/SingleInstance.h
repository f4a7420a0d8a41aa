#pragma once

#include "base/framework/EventLog.h"

#include <QLockFile>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QLocalServer;
class QLocalSocket;

namespace vellis {

// One running instance per data folder. Two processes on one database would each keep their own
// replication clock for the same node id, so the first launch on a folder claims it: a lock file
// in the folder, and a local server through which later launches hand over what they were asked
// to open. The server's name derives from the folder, so other users and other folders never
// meet it.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    enum class Claim {
        first,        // this process holds the slot and serves later launches
        handedOver,   // another process holds it and took the location
        unanswered,   // another process holds it but did not answer in time
        unavailable,  // the lock file could not be made (folder not writable, ...)
    };

    static constexpr int defaultAnswerMs = 5000;
    static constexpr const char* lockFileName = "vellis.lock";

    explicit SingleInstance(QString dataDir, EventLog& log = EventLog::shared(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the folder's slot, taking over a lock whose process no longer runs; or hands
    // `location` (empty for none) to the process that holds it, waiting at most `answerMs` for
    // that process to take it. Creates the folder when missing. Blocks; needs no event loop.
    Claim claim(const QString& location, int answerMs = defaultAnswerMs);

    // In the first instance: each later launch's location, in the order they arrived. Those
    // that arrived before there was a receiver reach it now.
    void setReceiver(std::function<void(const QString& location)> receiver);

    // Why the lock file could not be made, for Claim::unavailable.
    QString lockProblem() const;

    // The local server's name for a data folder.
    static QString serverName(const QString& dataDir);

private:
    bool handOver(const QString& location, int remainingMs) const;
    void listen();
    void serve(QLocalSocket* socket);
    void receive(const QString& location);

    QString _dataDir;
    QString _serverName;
    EventLog& _log;
    QLockFile _lock;
    QLocalServer* _server = nullptr;
    std::function<void(const QString&)> _receiver;
    QStringList _waiting;
};

}  // namespace vellis
