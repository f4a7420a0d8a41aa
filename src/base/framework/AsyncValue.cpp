#include "base/framework/AsyncValue.h"

namespace vellis {

AsyncError AsyncError::from(const std::exception& error, std::exception_ptr thrown) {
    return AsyncError{std::move(thrown), errorTypeName(error), QString::fromUtf8(error.what())};
}

AsyncError AsyncError::ofUnknownType(std::exception_ptr thrown) {
    return AsyncError{std::move(thrown), QStringLiteral("unknown"), {}};
}

}  // namespace vellis
