#include "PreferencesFileTest.h"
#include "QtPrinting.h"
#include "base/framework/LaunchPreferences.h"
#include "base/framework/ThemeMode.h"
#include "doubles/FaultyPreferencesStore.h"

#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

namespace vellis {
namespace {

class PreferenceTableTest : public testing::PreferencesFileTest {
protected:
    void clearFile() { QSettings(file, QSettings::IniFormat).clear(); }

    std::shared_ptr<FaultyPreferencesStore> store = std::make_shared<FaultyPreferencesStore>(file, log);
};

const char* kindName(PreferenceKind kind) {
    switch (kind) {
        case PreferenceKind::flag:
            return "flag";
        case PreferenceKind::integer:
            return "integer";
        case PreferenceKind::real:
            return "real";
        case PreferenceKind::text:
            return "text";
        case PreferenceKind::name:
            break;
    }
    return "name";
}

// The fallback's type follows the kind, so what a missing value reads as is a value of the row.
bool fallbackFitsKind(const PreferenceRow& row) {
    return std::visit(
        [&row](const auto& value) {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                return true;
            else if constexpr (std::is_same_v<T, bool>)
                return row.kind == PreferenceKind::flag;
            else if constexpr (std::is_same_v<T, qint64>)
                return row.kind == PreferenceKind::integer;
            else if constexpr (std::is_same_v<T, double>)
                return row.kind == PreferenceKind::real;
            else
                return row.kind == PreferenceKind::text ||
                       (row.kind == PreferenceKind::name && row.knowsName(QString::fromUtf8(value)));
        },
        row.fallback);
}

// A store with nothing in it, one that holds a value of the wrong shape for every row, and one
// that cannot be read: every preference reads as its fallback, or as its unreadable value where
// the row has one.
TEST_F(PreferenceTableTest, EveryRowReadsItsFallbackWhenMissingMisshapenOrUnreadable) {
    for (const PreferenceRow* row : preferenceTable()) {
        SCOPED_TRACE(row->key);
        clearFile();
        store->failReads = false;
        EXPECT_EQ(store->value(*row), row->fallbackValue());
        EXPECT_EQ(store->read(*row).outcome, PreferenceRead::Outcome::absent);

        // A list is no flag, number, text or name.
        storeRaw(row->key, QStringList{"1", "true"});
        EXPECT_EQ(store->read(*row).outcome, PreferenceRead::Outcome::unreadable);
        EXPECT_EQ(store->value(*row), row->unreadableValue());

        store->failReads = true;
        EXPECT_EQ(store->value(*row), row->unreadableValue());
    }
}

TEST_F(PreferenceTableTest, RangesClampWhatIsReadAndWhatIsSet) {
    int ranged = 0;
    for (const PreferenceRow* row : preferenceTable()) {
        if (!row->range) continue;
        SCOPED_TRACE(row->key);
        ++ranged;
        // In the row's own form: a whole number for an integer row.
        const auto number = [row](double value) {
            return row->kind == PreferenceKind::integer ? QVariant(qint64(value)) : QVariant(value);
        };
        const QVariant below = number(row->range->minimum - 1);
        const QVariant above = number(row->range->maximum + 1);
        const QVariant minimum = *preferenceValue(*row, row->range->minimum);
        const QVariant maximum = *preferenceValue(*row, row->range->maximum);

        storeRaw(row->key, below);
        EXPECT_EQ(store->value(*row), minimum);
        storeRaw(row->key, above);
        EXPECT_EQ(store->value(*row), maximum);

        EXPECT_TRUE(store->set(*row, above));
        EXPECT_EQ(storedRaw(row->key).toDouble(), row->range->maximum);
        EXPECT_TRUE(store->set(*row, below));
        EXPECT_EQ(storedRaw(row->key).toDouble(), row->range->minimum);
    }
    EXPECT_EQ(ranged, 3);  // text scale, segment length, recording limit
}

TEST_F(PreferenceTableTest, NameRowsReadAndStoreOnlyTheirOwnNames) {
    for (const PreferenceRow* row : preferenceTable()) {
        if (row->kind != PreferenceKind::name) continue;
        SCOPED_TRACE(row->key);
        ASSERT_FALSE(row->names.empty());
        for (const char* name : row->names) {
            storeRaw(row->key, name);
            EXPECT_EQ(store->value(*row).toString(), name);
            // Names match exactly: another case or blanks around are another name.
            const QString other = QString::fromUtf8(name).toUpper() + u' ';
            storeRaw(row->key, other);
            EXPECT_EQ(store->read(*row).outcome, PreferenceRead::Outcome::absent);
            EXPECT_EQ(store->value(*row), row->fallbackValue());

            EXPECT_FALSE(store->set(*row, other));
            EXPECT_EQ(storedRaw(row->key).toString(), other);
            EXPECT_TRUE(store->set(*row, name));
            EXPECT_EQ(storedRaw(row->key).toString(), name);
        }
    }
}

// The names of the enumerations this layer knows; the capture and sort tests check theirs.
TEST_F(PreferenceTableTest, NameRowsKnowEveryValueOfTheirEnumeration) {
    for (const auto& [mode, name] : EnumNames<ThemeMode>::table)
        EXPECT_TRUE(prefs::themeMode.knowsName(name));
    EXPECT_EQ(prefs::themeMode.names.size(), std::size(EnumNames<ThemeMode>::table));
    for (const auto& [shelf, name] : EnumNames<LaunchShelf>::table)
        EXPECT_TRUE(prefs::launchShelf.knowsName(name));
    EXPECT_EQ(prefs::launchShelf.names.size(), std::size(EnumNames<LaunchShelf>::table));
}

// A row copied without changing its key would share another's stored value; a synced row without
// a holder settings sync can reach would never travel.
TEST_F(PreferenceTableTest, KeysAreUniqueAndEveryRowIsConsistent) {
    QSet<QString> keys;
    QSet<QString> syncKeys;
    for (const PreferenceRow* row : preferenceTable()) {
        SCOPED_TRACE(row->key);
        EXPECT_FALSE(keys.contains(row->key));
        keys.insert(row->key);
        EXPECT_TRUE(fallbackFitsKind(*row)) << kindName(row->kind);
        EXPECT_EQ(!row->names.empty(), row->kind == PreferenceKind::name);
        if (row->range)
            EXPECT_TRUE(row->kind == PreferenceKind::integer || row->kind == PreferenceKind::real);
        if (!std::holds_alternative<std::monostate>(row->unreadable))
            EXPECT_TRUE(std::holds_alternative<bool>(row->unreadable) && row->kind == PreferenceKind::flag);

        EXPECT_EQ(row->syncKey != nullptr, row->sync != SyncRule::none);
        if (!row->syncKey) continue;
        EXPECT_NE(row->owner, PreferenceOwner::own);
        EXPECT_NE(QString::fromUtf8(row->syncKey), "v");
        EXPECT_FALSE(syncKeys.contains(row->syncKey));
        syncKeys.insert(row->syncKey);
    }
}

}  // namespace
}  // namespace vellis
