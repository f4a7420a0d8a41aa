#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace vellis::testing {

// A request as the loopback service received it.
struct RecordedRequest {
    QByteArray method;
    QByteArray path;                               // as sent, percent-encoding kept, without the query
    QByteArray query;                              // as sent, without "?"
    QList<QPair<QByteArray, QByteArray>> headers;  // names in lower case, in the order received
    QByteArray body;

    bool hasHeader(const QByteArray& name) const;
    QByteArray header(const QByteArray& name) const;  // empty when absent
    // The path below the service's "/vellis" base.
    QByteArray endpoint() const;
};

// One part of a multipart/form-data body.
struct FormPart {
    QList<QPair<QByteArray, QByteArray>> headers;  // names in lower case
    QByteArray data;
    QByteArray header(const QByteArray& name) const;
};

// The parts of a multipart/form-data request, in order; empty when the body is not one.
QList<FormPart> formParts(const RecordedRequest& request);

}  // namespace vellis::testing
