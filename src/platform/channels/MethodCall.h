#pragma once

#include <QString>
#include <QVariant>

#include <QCoro/QCoroTask>

#include <functional>

namespace vellis {

// One call on a channel. Arguments and answers use the standard method-call values: maps with
// text keys (QVariantMap), lists, texts, integers, reals, booleans, or nothing (a null QVariant).
struct MethodCall {
    QString method;
    QVariant arguments;
};

// Answers a call. Throws MissingImplementationError for a method it does not know, and
// PlatformException (or any other error) when the call fails.
using MethodCallHandler = std::function<QCoro::Task<QVariant>(MethodCall)>;

}  // namespace vellis
