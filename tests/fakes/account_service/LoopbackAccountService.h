#pragma once

#include "fakes/account_service/AccountBook.h"
#include "fakes/account_service/AudioBackupStore.h"
#include "fakes/account_service/RecordedRequest.h"
#include "fakes/account_service/ScriptedEventStream.h"
#include "fakes/account_service/ServiceAnswer.h"
#include "fakes/account_service/SyncLog.h"

#include <QByteArray>
#include <QHash>
#include <QHttpServer>
#include <QList>
#include <QPointer>
#include <QTcpSocket>
#include <QUrl>

#include <deque>
#include <memory>
#include <vector>

namespace vellis::testing {

// An account service on 127.0.0.1 at a port of its own, for tests only: every endpoint of the
// client has a route, every request is recorded as it arrived, and a test can script any answer
// (status and body, a dropped connection, a truncated body), hold answers back to stage races, and
// shape the accounts' tokens. Several clients (devices) may share one service.
//
// The account endpoints answer as a service would (AccountBook), the sync-log endpoints from the
// signed-in account's log (SyncLog), the audio-backup endpoints from its stored files
// (AudioBackupStore); the cloud-processing endpoints answer 501 "not_served" unless scripted.
class LoopbackAccountService {
public:
    LoopbackAccountService();
    ~LoopbackAccountService();
    LoopbackAccountService(const LoopbackAccountService&) = delete;
    LoopbackAccountService& operator=(const LoopbackAccountService&) = delete;

    // "http://127.0.0.1:<port>", and that followed by "/vellis".
    QUrl origin() const;
    QUrl baseAddress() const;
    // Stops listening and drops every open connection; the port then refuses connections.
    void stop();

    AccountBook& accounts() { return _accounts; }
    SyncLog& syncLog() { return _syncLog; }
    AudioBackupStore& audioBackups() { return _audioBackups; }

    const QList<RecordedRequest>& requests() const { return _requests; }
    // The requests to one endpoint (below "/vellis"), in arrival order.
    QList<RecordedRequest> requestsTo(const QByteArray& method, const QByteArray& endpoint) const;
    void clearRequests() { _requests.clear(); }
    // Runs the event loop until `count` requests have arrived in all; false when time ran out.
    bool waitForRequests(qsizetype count, int timeoutMs = 5000);

    // The next `times` requests to this endpoint get `answer` instead of the service's own.
    // Scripts for one endpoint are used in the order given. (Qt sends a GET once more when its
    // connection closes before any answer, so a dropped GET takes two.)
    void scriptNext(const QByteArray& method, const QByteArray& endpoint, ServiceAnswer answer,
                    int times = 1);
    void clearScripts() { _scripts.clear(); }
    // The next `count` answers to this endpoint wait until releaseHeld(). The service's state
    // changes when the request arrives; only the answer waits.
    void holdNext(const QByteArray& method, const QByteArray& endpoint, int count = 1);
    qsizetype heldCount() const { return _held.size(); }
    // Sends the held answers in the order their requests arrived.
    void releaseHeld();

    // The next requests to this endpoint whose bearer token signs in an account are answered with
    // this event stream (a scripted ServiceAnswer for the same endpoint goes first). Others get
    // the account book's refusal.
    void scriptStream(const QByteArray& method, const QByteArray& endpoint, ScriptedEventStream stream);
    // Streams still connected (held open, or still writing their pieces).
    qsizetype openStreamCount() const;
    // Ends every open stream's body properly, or cuts their connections without ending it.
    void endOpenStreams();
    void dropOpenStreams();

private:
    struct Held {
        QPointer<QTcpSocket> socket;
        ServiceAnswer answer;
    };

    void receive(const QHttpServerRequest& request, QTcpSocket* socket);
    // Starts the scripted stream for this request, or answers why not; false when none is scripted.
    bool streamTo(const RecordedRequest& request, QTcpSocket* socket);
    ServiceAnswer answerTo(const RecordedRequest& request);
    static void write(QTcpSocket* socket, const ServiceAnswer& answer);

    QHttpServer _server;
    quint16 _port = 0;
    AccountBook _accounts;
    SyncLog _syncLog;
    AudioBackupStore _audioBackups;
    QList<RecordedRequest> _requests;
    QHash<QByteArray, std::deque<ServiceAnswer>> _scripts;
    QHash<QByteArray, int> _holds;
    std::deque<Held> _held;
    QHash<QByteArray, std::deque<ScriptedEventStream>> _streamScripts;
    std::vector<std::unique_ptr<EventStreamWriter>> _streams;
};

}  // namespace vellis::testing
