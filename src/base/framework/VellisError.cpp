#include "base/framework/VellisError.h"

#include <cxxabi.h>

#include <memory>
#include <typeinfo>

namespace vellis {

QString errorTypeName(const std::exception& error) {
    if (const auto* own = dynamic_cast<const VellisError*>(&error))
        return QString::fromLatin1(own->typeName());
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(typeid(error).name(), nullptr, nullptr, &status), std::free);
    return status == 0 && demangled ? QString::fromLatin1(demangled.get())
                                    : QString::fromLatin1(typeid(error).name());
}

QString wrapErrorMessage(const QString& firstLine, const std::exception& error) {
    return firstLine + QLatin1Char('\n') + QString::fromUtf8(error.what());
}

}  // namespace vellis
