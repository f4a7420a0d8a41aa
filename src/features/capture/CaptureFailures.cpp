#include "features/capture/CaptureFailures.h"

#include <stdexcept>

namespace vellis {

Q_LOGGING_CATEGORY(lcCaptureCloud, "vellis.capture.cloud", QtWarningMsg)

QString wrapFailure(const QString& firstLine, const std::exception_ptr& failure) {
    QString text = QStringLiteral("Unknown error");
    try {
        if (failure) std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        text = QString::fromUtf8(error.what());
    } catch (...) {
    }
    return firstLine + QLatin1Char('\n') + text;
}

}  // namespace vellis
