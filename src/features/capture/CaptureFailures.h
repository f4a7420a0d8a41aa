#pragma once

#include <QLoggingCategory>
#include <QString>

#include <exception>

namespace vellis {

// What the cloud road reports on the console for developers, off by default:
// QT_LOGGING_RULES="vellis.capture.cloud.info=true".
Q_DECLARE_LOGGING_CATEGORY(lcCaptureCloud)

// A message that wraps a caught failure: the fixed first line, a line break, then the failure's
// text ("Unknown error" for something that is not a std::exception).
QString wrapFailure(const QString& firstLine, const std::exception_ptr& failure);

}  // namespace vellis
