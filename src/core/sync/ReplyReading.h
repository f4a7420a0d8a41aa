#pragma once

#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

class QNetworkReply;

namespace vellis {

// Whether an HTTP answer arrived at all, and whether the connection held until its end.
bool hasAnswer(const QNetworkReply& reply);
bool connectionFailed(const QNetworkReply& reply);
int statusOf(const QNetworkReply& reply);
bool isSuccess(int status);

// The failure of a call that got no (complete) answer: status 0, "network error: " and the cause.
[[noreturn]] void throwNoAnswer(const QNetworkReply& reply);

// Reads the rest of the body; a body longer than maxBytes ends the request and fails with a
// format error, so a hostile answer cannot fill memory.
QCoro::Task<QByteArray> readWholeBody(QNetworkReply* reply, qint64 maxBytes);

// A 2xx body: empty reads as an empty object; anything but a JSON object is a format error.
nlohmann::ordered_json objectFromBody(const QByteArray& body);

// The error of a JSON call: the "error" text of a JSON-object body, else the reason phrase.
QString errorOfJsonCall(const QByteArray& body, const QNetworkReply& reply);
// The error of an upload, a download or an event stream: the "error" text of a JSON-object body,
// else the body text, else "request failed".
QString errorFromBody(const QByteArray& body);

}  // namespace vellis
