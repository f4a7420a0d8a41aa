#include "platform/channels/ChannelErrors.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace vellis {
namespace {

QString describe(const QString& code, const std::optional<QString>& message) {
    return QStringLiteral("PlatformException(%1, %2)").arg(code, message.value_or(QString()));
}

}  // namespace

MissingImplementationError::MissingImplementationError(const QString& channel, const QString& method)
    : VellisError(
          QStringLiteral("No implementation found for method %1 on channel %2").arg(method, channel)) {}

PlatformException::PlatformException(QString code, std::optional<QString> message, QVariant details)
    : VellisError(describe(code, message)),
      _code(std::move(code)),
      _message(std::move(message)),
      _details(std::move(details)) {}

QString PlatformException::detailsText() const {
    if (!_details.isValid() || _details.isNull()) return {};
    const QJsonValue json = QJsonValue::fromVariant(_details);
    if (json.isObject())
        return QString::fromUtf8(QJsonDocument(json.toObject()).toJson(QJsonDocument::Compact));
    if (json.isArray())
        return QString::fromUtf8(QJsonDocument(json.toArray()).toJson(QJsonDocument::Compact));
    return _details.toString();
}

}  // namespace vellis
