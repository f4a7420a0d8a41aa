#include "base/framework/AsyncValue.h"

namespace vellis {

AsyncError AsyncError::from(std::exception_ptr error) {
    AsyncError result{error, QStringLiteral("unknown"), {}};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        result.typeName = errorTypeName(e);
        result.message = QString::fromUtf8(e.what());
    } catch (...) {
    }
    return result;
}

}  // namespace vellis
