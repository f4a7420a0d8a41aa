#pragma once

#include "ManualClock.h"
#include "TestSupport.h"
#include "base/framework/EventLog.h"

#include <QSettings>
#include <QString>
#include <QVariant>

#include <gtest/gtest.h>

namespace vellis::testing {

// A base for fixtures around stored preferences: a preferences file of the test's own, raw access
// to it to plant values and see what was written, and an event log of the test's own to see what
// the store reported.
class PreferencesFileTest : public ::testing::Test {
protected:
    PreferencesFileTest() { runTask(log.init(folder.path())); }

    void storeRaw(const QString& key, const QVariant& value) {
        QSettings settings(file, QSettings::IniFormat);
        settings.setValue(key, value);
    }
    QVariant storedRaw(const QString& key) const { return QSettings(file, QSettings::IniFormat).value(key); }

    // The event log's lines of one event.
    QStringList logged(const QString& event) {
        log.waitForWrites();
        const QString text = QString::fromUtf8(readFileBytes(folder.file(EventLog::currentFileName)));
        QStringList lines;
        for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts))
            if (line.section(u' ', 1, 1) == event) lines << line;
        return lines;
    }

    TempFolder folder;
    QString file = folder.file("preferences.ini");
    ManualClock clock;
    EventLog log{clock};
};

}  // namespace vellis::testing
