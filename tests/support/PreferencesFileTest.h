#pragma once

#include "ManualClock.h"
#include "TestSupport.h"

#include <QSettings>
#include <QString>
#include <QVariant>

#include <gtest/gtest.h>

namespace vellis::testing {

// A base for fixtures around stored preferences: a preferences file of the test's own, a manual
// clock for the store's delays, and raw access to the file to plant values and see what was written.
class PreferencesFileTest : public ::testing::Test {
protected:
    void storeRaw(const QString& key, const QVariant& value) {
        QSettings settings(file, QSettings::IniFormat);
        settings.setValue(key, value);
    }
    QVariant storedRaw(const QString& key) const { return QSettings(file, QSettings::IniFormat).value(key); }

    TempFolder folder;
    QString file = folder.file("preferences.ini");
    ManualClock clock;
};

}  // namespace vellis::testing
