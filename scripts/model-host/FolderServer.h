#pragma once

#include <QDir>
#include <QHttpServer>
#include <QString>

namespace vellis::modelhost {

// Serves the files of a host folder's "models" folder over HTTP on 127.0.0.1 only: GET
// "/models/<name>" answers the file, streamed from disk, or 404. Nothing else of the machine is
// reachable through it: a name is one plain path segment, never a hidden file.
class FolderServer {
public:
    explicit FolderServer(const QString& servedFolder);

    // Listens on the given port (0: any free one); gives the port, or 0 when it cannot listen.
    quint16 listen(quint16 port);

private:
    QDir _models;
    QHttpServer _server;
};

}  // namespace vellis::modelhost
