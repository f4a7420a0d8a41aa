#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QtGlobal>

#include <optional>

namespace vellis::testing {

// One answer of the loopback service, written byte for byte as given, or a connection dropped
// without any answer.
struct ServiceAnswer {
    int status = 200;
    QByteArray body;
    QByteArray reason;  // the standard phrase of the status when empty
    QByteArray contentType = "application/json";
    QList<QPair<QByteArray, QByteArray>> headers;
    // A length larger than the body announces bytes that never come: a truncated answer.
    std::optional<qint64> announcedLength;
    bool dropConnection = false;

    static ServiceAnswer json(int status, QByteArray body) {
        ServiceAnswer answer;
        answer.status = status;
        answer.body = std::move(body);
        return answer;
    }
    static ServiceAnswer dropped() {
        ServiceAnswer answer;
        answer.dropConnection = true;
        return answer;
    }
};

}  // namespace vellis::testing
