#pragma once

#include "base/framework/VellisError.h"

#include <QString>

#include <exception>
#include <utility>
#include <variant>

namespace vellis {

struct AsyncLoading {
    bool operator==(const AsyncLoading&) const = default;
};

// A failed asynchronous entry: the exception itself plus what the views show of it.
struct AsyncError {
    std::exception_ptr exception;
    QString typeName;
    QString message;

    // `thrown` is the exception that `error` refers to, as caught.
    static AsyncError from(const std::exception& error, std::exception_ptr thrown);
    // An exception that is no std::exception: carried as it is, described as "unknown".
    static AsyncError ofUnknownType(std::exception_ptr thrown);
    [[noreturn]] void rethrow() const { std::rethrow_exception(exception); }
    bool operator==(const AsyncError& other) const { return exception == other.exception; }
};

// The state of an asynchronous entry: still loading, a value, or the error that ended the load.
template <class T>
class AsyncValue {
public:
    AsyncValue() = default;
    static AsyncValue loading() { return AsyncValue(); }
    static AsyncValue data(T value) { return AsyncValue(std::in_place_index<1>, std::move(value)); }
    static AsyncValue failure(AsyncError error) {
        return AsyncValue(std::in_place_index<2>, std::move(error));
    }

    bool isLoading() const { return _state.index() == 0; }
    bool hasValue() const { return _state.index() == 1; }
    bool hasError() const { return _state.index() == 2; }

    // The value; rethrows the error, or throws when still loading.
    const T& value() const {
        if (hasError()) error().rethrow();
        if (isLoading()) throw VellisError("the value is still loading");
        return std::get<1>(_state);
    }
    const T* valueOrNull() const { return std::get_if<1>(&_state); }
    const AsyncError& error() const { return std::get<2>(_state); }

    bool operator==(const AsyncValue&) const = default;

private:
    template <std::size_t I, class V>
    AsyncValue(std::in_place_index_t<I> index, V&& value) : _state(index, std::forward<V>(value)) {}

    std::variant<AsyncLoading, T, AsyncError> _state;
};

}  // namespace vellis
