#include "CryptoTestSupport.h"
#include "TestSupport.h"
#include "core/sync/crypto/Hkdf.h"
#include "core/sync/crypto/KdfParams.h"
#include "core/sync/crypto/KeyLabels.h"
#include "core/sync/crypto/SyncCrypto.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

using namespace vellis;
using vellis::testing::countingKey;
using vellis::testing::hexOf;
using vellis::testing::runTask;

namespace {

SecretBytes masterKey(const QString& email, const QString& password) {
    return runTask(SyncCrypto::deriveMasterKey(email, password));
}

// Computed once with Debian's argon2 command-line tool (libargon2, the reference implementation):
//   printf '%s' "$password" | argon2 "$normalisedEmail" -id -t 2 -k 19456 -p 1 -l 32 -r
struct Argon2Vector {
    const char* email;
    const char* password;
    const char* expectedHex;
};

const Argon2Vector argon2Vectors[] = {
    {"someone@example.org", "correct horse battery staple",
     "2dee5867a884acbd27c82156aa2ccbd8ad514398dd0b5bdb528eea905e000d56"},
    {" Someone@Example.ORG\t", "correct horse battery staple",
     "2dee5867a884acbd27c82156aa2ccbd8ad514398dd0b5bdb528eea905e000d56"},
    {"someone@example.org", "correct horse battery staple ",
     "01def9b524f5e70d6137b7e2febed236ee1576b264ffe71dbcdc6bdd8d1b3862"},
    {"JÜRGEN@example.de", "Grüße, Jürgen ❤",
     "5712ee5952a40ec8211b8989c055ff1886d6f8b4380944ab54c252b8688751a5"},
};

}  // namespace

TEST(MasterKey, MatchesTheReferenceArgon2idOnNormalisedEmail) {
    for (const auto& vector : argon2Vectors) {
        SCOPED_TRACE(vector.email);
        SCOPED_TRACE(vector.password);
        EXPECT_EQ(hexOf(masterKey(QString::fromUtf8(vector.email), QString::fromUtf8(vector.password))),
                  vector.expectedHex);
    }
}

TEST(MasterKey, EmailCaseAndOuterBlanksAreIgnoredButThePasswordIsTakenAsTyped) {
    const SecretBytes plain = masterKey("a@b.io", "secret");  // a six-byte salt
    ASSERT_EQ(plain.size(), 32u);
    EXPECT_EQ(masterKey("  A@B.IO ", "secret"), plain);
    EXPECT_EQ(masterKey("\nA@b.Io", "secret"), plain);
    EXPECT_NE(masterKey("a@b.io", "secret "), plain);
    EXPECT_NE(masterKey("a@b.io", " secret"), plain);
    EXPECT_NE(masterKey("a@b.iO", "Secret"), plain);
    EXPECT_NE(masterKey("a@c.io", "secret"), plain);
}

TEST(MasterKey, DerivesOffTheCallingThread) {
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(1);
    masterKey("someone@example.org", "password");
    EXPECT_GT(ticks, 0) << "the event loop stood still while the key was derived";
}

TEST(Hkdf, MatchesRfc5869TestCase3) {
    // RFC 5869 A.3: SHA-256, IKM = 22 × 0x0b, empty salt, empty info; the first 32 bytes of its OKM.
    const SecretBytes keyMaterial(22, 0x0b);
    EXPECT_EQ(hexOf(hkdfSha256(keyMaterial, "", 42)),
              "8da4e775a563c18f715f802a063c5a31b8a11f5c5ee1879ec3454e5f3c738d2d9d201395faa4b61a96c8");
    EXPECT_EQ(hexOf(hkdfSha256(keyMaterial, "")),
              "8da4e775a563c18f715f802a063c5a31b8a11f5c5ee1879ec3454e5f3c738d2d");
}

TEST(SubKeys, EachPurposeKeepsItsGoldenKey) {
    // Golden outputs for the key 00 01 … 1f, computed with Python's hmac module. A change here means
    // every existing account loses its data.
    struct Row {
        const char* purpose;
        std::function<SecretBytes(const SecretBytes&)> derive;
        const char* expectedHex;
    };
    const Row rows[] = {
        {"auth", SyncCrypto::deriveAuthHash,
         "432942f4f19adbbd14a01ebf92bf23f8e39f052a0bec8b4ecb4cc3f273ae2619"},
        {"wrap", SyncCrypto::deriveStretchedKey,
         "60c42a352961e4ded8427639fa3f345875508233f677c9fce29d45765457b766"},
        {"recovery", SyncCrypto::deriveRecoveryWrapKey,
         "b7ab9d0b87bedab34a22ffa1c94920a7a05a42d81bf76ecf0826e44f9521e862"},
        {"recovery-auth", SyncCrypto::deriveRecoveryAuthHash,
         "c17922f65895d19f88e2f54b1cafb73f1c820f7b4b3d0587967212a7d6d2b1e6"},
        {"sync", SyncCrypto::deriveSek, "3e3b37b1144c203af921abe89069df9d3767a6a35425b607639230d366753271"},
        {"audio", SyncCrypto::deriveAudioKey,
         "93341eb4a1a326f501b1db9ad761fe4a044b4ab03ebcf4ce79aeef8ab4fb35e6"},
        {"settings", SyncCrypto::deriveSettingsKey,
         "da47a637a5f27b717c18098bc9252d372c2cede9bc6f51fbe7ba219517a627cd"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.purpose);
        EXPECT_EQ(hexOf(row.derive(countingKey())), row.expectedHex);
    }
}

TEST(SubKeys, LabelsAreDistinctVersionedAscii) {
    const std::string labels[] = {keylabels::auth,         keylabels::wrap, keylabels::recoveryWrap,
                                  keylabels::recoveryAuth, keylabels::sync, keylabels::audio,
                                  keylabels::settings};
    EXPECT_EQ(std::set<std::string>(std::begin(labels), std::end(labels)).size(), std::size(labels));
    for (const std::string& label : labels) {
        SCOPED_TRACE(label);
        EXPECT_TRUE(label.ends_with("-v1"));
        for (const char c : label) EXPECT_TRUE(c > 0x20 && c < 0x7f);
    }
}

TEST(KdfParams, JsonTextHasTheFixedKeyOrderAndNoBlanks) {
    EXPECT_EQ(KdfParams::toJson().dump(),
              R"({"algo":"argon2id","memory":19456,"iterations":2,"parallelism":1,"hashLength":32})");
}
