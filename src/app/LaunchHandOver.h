#pragma once

#include "app/SingleInstance.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace vellis {

// What this launch was asked to open: the first argument after the program (a location such as
// "/capture"), or nothing.
QString launchLocation(const QStringList& arguments);

// Run before anything opens the database, the event log or a model. When another process already
// runs on the same data folder, hands `location` over to it and returns the status to exit with:
// 0 once it took the location; non-zero, after saying why on stderr, when it does not answer or
// the folder cannot be locked. Returns nothing when this process is the first and goes on starting.
std::optional<int> handOverToRunningInstance(SingleInstance& instance, const QString& location,
                                             int answerMs = SingleInstance::defaultAnswerMs);

}  // namespace vellis
