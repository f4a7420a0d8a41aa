#pragma once

#include <QCoreApplication>
#include <QString>
#include <QTemporaryDir>

#include <QCoro/QCoroTask>

#include <utility>

namespace vellis::testing {

// Runs a coroutine to completion on the test's event loop and returns its result
// (rethrowing what it threw).
template <typename T>
T runTask(QCoro::Task<T>&& task) {
    return QCoro::waitFor(std::move(task));
}
inline void runTask(QCoro::Task<>&& task) { QCoro::waitFor(std::move(task)); }

// Lets queued events and posted callbacks run.
void processEvents(int rounds = 3);

// A fresh folder for one test, removed afterwards.
class TempFolder {
public:
    TempFolder();
    QString path() const { return _dir.path(); }
    QString file(const QString& name) const { return _dir.filePath(name); }

private:
    QTemporaryDir _dir;
};

}  // namespace vellis::testing
