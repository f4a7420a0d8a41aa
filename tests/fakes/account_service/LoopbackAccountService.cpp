/*
 * Runs an HTTP server on a free local port and turns each request into a recorded entry and a
 * hand-written answer. receive() records the request, then looks for a scripted answer, then a
 * scripted event stream, and last asks the account book, the audio store or the sync log through
 * answerTo(). A finished answer is either written at once or parked with its socket until
 * releaseHeld(). Scripts, holds and stream scripts are all looked up by the same
 * method-and-endpoint key. The service has no thread of its own, so nothing is received unless the
 * event loop runs.
 */
#include "fakes/account_service/LoopbackAccountService.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QTcpServer>

#include <algorithm>

namespace vellis::testing {
namespace {

QByteArray methodName(QHttpServerRequest::Method method) {
    switch (method) {
        case QHttpServerRequest::Method::Get:
            return "GET";
        case QHttpServerRequest::Method::Put:
            return "PUT";
        case QHttpServerRequest::Method::Delete:
            return "DELETE";
        case QHttpServerRequest::Method::Post:
            return "POST";
        case QHttpServerRequest::Method::Head:
            return "HEAD";
        case QHttpServerRequest::Method::Options:
            return "OPTIONS";
        case QHttpServerRequest::Method::Patch:
            return "PATCH";
        default:
            return "OTHER";
    }
}

QByteArray standardReason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 204:
            return "No Content";
        case 302:
            return "Found";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 409:
            return "Conflict";
        case 413:
            return "Payload Too Large";
        case 426:
            return "Upgrade Required";
        case 429:
            return "Too Many Requests";
        case 500:
            return "Internal Server Error";
        case 501:
            return "Not Implemented";
        case 502:
            return "Bad Gateway";
        case 503:
            return "Service Unavailable";
        default:
            return "Status";
    }
}

// The endpoints the client calls that the account book does not answer yet.
bool isOtherEndpoint(const QByteArray& method, const QByteArray& endpoint) {
    const QByteArray route = method + ' ' + endpoint;
    return route == "POST /zov/transcribe" || route == "POST /zov/structure" || route == "GET /zov/estimate";
}

// The key is matched byte for byte, such as "GET /account", so tests must give methods in the
// upper-case form methodName() returns and endpoints without "/vellis".
QByteArray routeKey(const QByteArray& method, const QByteArray& endpoint) {
    return method + ' ' + endpoint;
}

}  // namespace

LoopbackAccountService::LoopbackAccountService() {
    // Every request goes through one handler, which routes by method and path as sent.
    _server.setMissingHandler([this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
        receive(request, responder.socket());
    });
    // Port 0 lets the system pick a free port, so services running side by side do not collide;
    // both address methods read the number kept here.
    _port = _server.listen(QHostAddress::LocalHost, 0);
}

LoopbackAccountService::~LoopbackAccountService() {
    stop();
}

QUrl LoopbackAccountService::origin() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(_port));
}

QUrl LoopbackAccountService::baseAddress() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1/vellis").arg(_port));
}

// Closing a listener does not end connections it has already accepted, so their sockets are
// aborted separately. The destructor calls this again after a test has done so.
void LoopbackAccountService::stop() {
    for (QTcpServer* listener : _server.servers()) {
        listener->close();
        for (QTcpSocket* socket : listener->findChildren<QTcpSocket*>()) socket->abort();
    }
    for (Held& held : _held) {
        if (held.socket) held.socket->abort();
    }
    _held.clear();
    dropOpenStreams();
}

QList<RecordedRequest> LoopbackAccountService::requestsTo(const QByteArray& method,
                                                          const QByteArray& endpoint) const {
    QList<RecordedRequest> found;
    for (const RecordedRequest& request : _requests) {
        // The query is not part of endpoint(), so requests that differ just in their query are all
        // found.
        if (request.method == method && request.endpoint() == endpoint) found.append(request);
    }
    return found;
}

bool LoopbackAccountService::waitForRequests(qsizetype count, int timeoutMs) {
    // The count covers everything recorded since the last clearRequests(), not new arrivals: with
    // 2 requests already there, waiting for one more means passing 3.
    QDeadlineTimer deadline(timeoutMs);
    while (_requests.size() < count && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    return _requests.size() >= count;
}

void LoopbackAccountService::scriptNext(const QByteArray& method, const QByteArray& endpoint,
                                        ServiceAnswer answer, int times) {
    // A key may stay behind with an empty queue once its scripts are used up, so readers test for
    // empty as well as for a missing key.
    auto& scripts = _scripts[routeKey(method, endpoint)];
    for (int i = 0; i < times; ++i) scripts.push_back(answer);
}

void LoopbackAccountService::holdNext(const QByteArray& method, const QByteArray& endpoint, int count) {
    // Counts add up: holding 1 and then 2 holds the next three answers.
    _holds[routeKey(method, endpoint)] += count;
}

void LoopbackAccountService::releaseHeld() {
    std::deque<Held> held;
    // Emptying _held before writing means an answer held during the loop waits for the next
    // release instead of changing the queue being walked.
    held.swap(_held);
    for (const Held& one : held) {
        // The pointer is null once the socket has been deleted, and that answer is then dropped.
        if (one.socket) write(one.socket, one.answer);
    }
}

void LoopbackAccountService::scriptStream(const QByteArray& method, const QByteArray& endpoint,
                                          ScriptedEventStream stream) {
    _streamScripts[routeKey(method, endpoint)].push_back(std::move(stream));
}

qsizetype LoopbackAccountService::openStreamCount() const {
    // Finished writers stay in _streams, so its size would count streams that have already ended.
    return std::count_if(_streams.begin(), _streams.end(),
                         [](const auto& stream) { return stream->isOpen(); });
}

void LoopbackAccountService::endOpenStreams() {
    for (const auto& stream : _streams) stream->end();
}

void LoopbackAccountService::dropOpenStreams() {
    for (const auto& stream : _streams) stream->drop();
}

bool LoopbackAccountService::streamTo(const RecordedRequest& request, QTcpSocket* socket) {
    const auto scripts = _streamScripts.find(routeKey(request.method, request.endpoint()));
    if (scripts == _streamScripts.end() || scripts->empty()) return false;
    // The book's own GET /account serves as the token check. On a refusal the stream script stays
    // queued for the next request that does sign in.
    const AccountBook::Answer who = _accounts.answer("GET", "/account", request.header("authorization"), {});
    if (who.status != 200) {
        write(socket, ServiceAnswer::json(who.status, QByteArray::fromStdString(who.body.dump())));
        return true;
    }
    ScriptedEventStream stream = std::move(scripts->front());
    scripts->pop_front();
    _streams.push_back(std::make_unique<EventStreamWriter>(socket, std::move(stream)));
    return true;
}

void LoopbackAccountService::receive(const QHttpServerRequest& request, QTcpSocket* socket) {
    RecordedRequest record;
    record.method = methodName(request.method());
    record.path = request.url().path(QUrl::FullyEncoded).toUtf8();
    record.query = request.url().query(QUrl::FullyEncoded).toUtf8();
    // Header lookups compare against lower-case names, so names must be stored that way to be
    // found.
    for (const auto& [name, value] : request.headers()) record.headers.append({name.toLower(), value});
    record.body = request.body();
    // Recorded before any answer is chosen, so refused, held and dropped requests show up in
    // requests() too.
    _requests.append(record);

    const QByteArray key = routeKey(record.method, record.endpoint());
    const bool scripted = _scripts.contains(key) && !_scripts[key].empty();
    // A stream returns before the hold check below, so it neither waits nor uses up a hold.
    if (!scripted && streamTo(record, socket)) return;
    // Must come before the hold check: the scripts and the service's state advance in arrival
    // order even when answers are held.
    const ServiceAnswer answer = answerTo(record);
    if (int& holds = _holds[key]; holds > 0) {
        --holds;
        _held.push_back({socket, answer});
        return;
    }
    write(socket, answer);
}

ServiceAnswer LoopbackAccountService::answerTo(const RecordedRequest& request) {
    const QByteArray endpoint = request.endpoint();
    // Scripts are tried before the path check below, so a test can also script paths outside
    // "/vellis".
    if (auto scripts = _scripts.find(routeKey(request.method, endpoint));
        scripts != _scripts.end() && !scripts->empty()) {
        ServiceAnswer answer = std::move(scripts->front());
        scripts->pop_front();
        return answer;
    }
    // endpoint() leaves a path without the base unchanged, so "/account" and "/vellis/account"
    // look alike from here on; this line keeps the first from being served.
    if (!request.path.startsWith("/vellis/")) return ServiceAnswer::json(404, R"({"error":"not_found"})");
    if (AccountBook::serves(request.method, endpoint)) {
        const AccountBook::Answer answer =
            _accounts.answer(request.method, endpoint, request.header("authorization"), request.body);
        // A reset account's synced data goes with its keys.
        if (answer.status == 200 && request.method == "POST" && endpoint == "/auth/reset")
            _syncLog.resetAccount(
                QString::fromStdString(nlohmann::json::parse(request.body.toStdString(), nullptr, false)
                                           .value("email", std::string())));
        return ServiceAnswer::json(answer.status, QByteArray::fromStdString(answer.body.dump()));
    }
    if (AudioBackupStore::serves(request.method, endpoint)) {
        // Audio files are stored per e-mail, but the request carries just a token. Asking the book
        // for the account turns one into the other, and a refusal goes back to the client with the
        // book's own status and body.
        const AccountBook::Answer who =
            _accounts.answer("GET", "/account", request.header("authorization"), {});
        if (who.status != 200)
            return ServiceAnswer::json(who.status, QByteArray::fromStdString(who.body.dump()));
        const QString email = QString::fromStdString(who.body.value("email", std::string()));
        const AudioBackupStore::Answer answer = _audioBackups.answer(email, request);
        // A successful item GET is the one audio answer whose content is in download rather than
        // body, so it is sent as raw bytes; lists, uploads, deletes and errors go out as JSON
        // below.
        if (answer.status == 200 && request.method == "GET" && endpoint != "/audio/backup") {
            ServiceAnswer download = ServiceAnswer::json(200, answer.download);
            download.contentType = "application/octet-stream";
            return download;
        }
        return ServiceAnswer::json(answer.status, QByteArray::fromStdString(answer.body.dump()));
    }
    if (SyncLog::serves(request.method, endpoint)) {
        // The sync log belongs to the account the bearer token signs in.
        const AccountBook::Answer who =
            _accounts.answer("GET", "/account", request.header("authorization"), {});
        if (who.status != 200)
            return ServiceAnswer::json(who.status, QByteArray::fromStdString(who.body.dump()));
        const QString email = QString::fromStdString(who.body.value("email", std::string()));
        const SyncLog::Answer answer =
            _syncLog.answer(email, request.method, endpoint, request.query, request.body);
        return ServiceAnswer::json(answer.status, QByteArray::fromStdString(answer.body.dump()));
    }
    // 501 tells a test that the endpoint is known but needs a script, while 404 means the client
    // called something unknown.
    if (isOtherEndpoint(request.method, endpoint))
        return ServiceAnswer::json(501, R"({"error":"not_served"})");
    return ServiceAnswer::json(404, R"({"error":"not_found"})");
}

// Written by hand so a test controls every byte: the status line, the length, the body.
void LoopbackAccountService::write(QTcpSocket* socket, const ServiceAnswer& answer) {
    // Aborting without writing gives the client a closed connection and no status line at all.
    if (answer.dropConnection) {
        socket->abort();
        return;
    }
    const QByteArray reason = answer.reason.isEmpty() ? standardReason(answer.status) : answer.reason;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reason + "\r\n";
    if (!answer.contentType.isEmpty()) head += "Content-Type: " + answer.contentType + "\r\n";
    for (const auto& [name, value] : answer.headers) head += name + ": " + value + "\r\n";
    // An announced length overrides the real one: announcing 100 for a 10-byte body makes the
    // client see the connection close 90 bytes early.
    head +=
        "Content-Length: " + QByteArray::number(answer.announcedLength.value_or(answer.body.size())) + "\r\n";
    head += "Connection: close\r\n\r\n";
    socket->write(head + answer.body);
    // Unlike abort(), this lets the pending bytes go out before the connection closes, which
    // matches the "Connection: close" header.
    socket->disconnectFromHost();
}

}  // namespace vellis::testing
