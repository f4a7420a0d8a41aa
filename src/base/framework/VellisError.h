#pragma once

#include <QString>
#include <exception>
#include <stdexcept>
#include <string>

namespace vellis {

// Base of every failure the program raises itself. typeName() is what the event log records,
// so it stays fixed even when a class is renamed.
class VellisError : public std::runtime_error {
public:
    explicit VellisError(const QString& message) : std::runtime_error(message.toStdString()) {}
    explicit VellisError(const std::string& message) : std::runtime_error(message) {}
    explicit VellisError(const char* message) : std::runtime_error(message) {}

    virtual const char* typeName() const { return "VellisError"; }
    QString message() const { return QString::fromUtf8(what()); }
};

// Declares a VellisError subclass whose typeName() is its own class name.
#define VELLIS_DECLARE_ERROR(Name, Base)        \
    class Name : public Base {                  \
    public:                                     \
        using Base::Base;                       \
        const char* typeName() const override { \
            return #Name;                       \
        }                                       \
    }

// The type name the event log shows for any exception.
QString errorTypeName(const std::exception& error);

// A message that wraps a failure: a fixed first line, a line break, then the failure's text.
QString wrapErrorMessage(const QString& firstLine, const std::exception& error);

}  // namespace vellis
