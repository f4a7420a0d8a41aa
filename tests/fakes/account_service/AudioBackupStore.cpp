/*
 * Keeps uploaded audio in memory, in one list per account e-mail, and answers the list, upload,
 * download and delete requests for it. A caller asks serves() first and passes on just the
 * requests it accepts, because answer() takes the route as valid. Uploads are unpacked with
 * formParts() and checked against both limits before anything is stored.
 */
#include "fakes/account_service/AudioBackupStore.h"

#include <QUrl>

namespace vellis::testing {
namespace {

using Json = nlohmann::ordered_json;

const QByteArray collection = "/audio/backup";
const QByteArray itemPrefix = "/audio/backup/";

Json error(const char* text) {
    return Json{{"error", text}};
}

// The id of "/audio/backup/<id>", decoded; none for any other path.
std::optional<QString> itemId(const QByteArray& endpoint) {
    if (!endpoint.startsWith(itemPrefix) || endpoint.size() == itemPrefix.size()) return std::nullopt;
    const QByteArray segment = endpoint.mid(itemPrefix.size());
    // The slash test runs before decoding, so an id holding "%2F" is still one segment and decodes
    // to a slash.
    if (segment.contains('/')) return std::nullopt;
    return QUrl::fromPercentEncoding(segment);
}

// The disposition parameter of a form part: name="..." or filename="...".
QByteArray dispositionParameter(const FormPart& part, const QByteArray& name) {
    const QByteArray disposition = part.header("content-disposition");
    // The leading "; " keeps a search for name from matching inside filename. In form-data;
    // name="audio" the key starts at 9 and is 8 long, so the value is read from 17.
    const QByteArray key = "; " + name + "=\"";
    const qsizetype start = disposition.indexOf(key);
    if (start < 0) return {};
    const qsizetype from = start + key.size();
    return disposition.mid(from, disposition.indexOf('"', from) - from);
}

}  // namespace

bool AudioBackupStore::serves(const QByteArray& method, const QByteArray& endpoint) {
    if (endpoint == collection) return method == "GET" || method == "POST";
    return itemId(endpoint) && (method == "GET" || method == "DELETE");
}

AudioBackupStore::Answer AudioBackupStore::answer(const QString& email, const RecordedRequest& request) {
    // A reference, so uploads and deletes change the stored list; an account seen for the first
    // time gets an empty one here.
    QList<Stored>& files = _files[email];
    const QByteArray endpoint = request.endpoint();
    if (endpoint == collection && request.method == "POST") return upload(files, request);
    if (endpoint == collection) {
        Json items = Json::array();
        for (const Stored& file : files)
            items.push_back({{"id", file.id.toStdString()},
                             {"noteId", file.noteId.toStdString()},
                             {"size", file.bytes.size()}});
        return {200, Json{{"items", items}}, {}};
    }
    // Relies on serves(): with the collection handled above, the path must hold an id, or this
    // dereferences an empty optional.
    const QString id = *itemId(endpoint);
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (files[i].id != id) continue;
        if (request.method == "GET") return {200, {}, files[i].bytes};
        files.removeAt(i);
        return {200, Json::object(), {}};
    }
    return {404, error("not_found"), {}};
}

AudioBackupStore::Answer AudioBackupStore::upload(QList<Stored>& files, const RecordedRequest& request) {
    QString noteId;
    std::optional<QByteArray> audio;
    for (const FormPart& part : formParts(request)) {
        const QByteArray name = dispositionParameter(part, "name");
        if (name == "noteId") noteId = QString::fromUtf8(part.data);
        if (name == "audio") audio = part.data;
    }
    // An audio part of zero bytes is accepted; a missing one is not.
    if (noteId.isEmpty() || !audio) return {400, error("invalid_request"), {}};
    if (_fileLimit > 0 && audio->size() > _fileLimit) return {413, error("file_too_large"), {}};
    qint64 used = 0;
    for (const Stored& file : files) used += file.bytes.size();
    // Filling the quota exactly is allowed: with a quota of 100 and 60 used, 40 more bytes fit and
    // 41 get 429.
    if (_quota > 0 && used + audio->size() > _quota) return {429, error("storage_full"), {}};
    Stored stored{QStringLiteral("ab-%1").arg(_nextId++), noteId, *audio};
    files.append(stored);
    return {200, Json{{"id", stored.id.toStdString()}, {"size", stored.bytes.size()}}, {}};
}

}  // namespace vellis::testing
