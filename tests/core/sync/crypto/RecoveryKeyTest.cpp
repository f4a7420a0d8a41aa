#include "CryptoTestSupport.h"
#include "QtPrinting.h"
#include "TestSupport.h"
#include "core/sync/crypto/CryptoErrors.h"
#include "core/sync/crypto/RecoveryKey.h"
#include "core/sync/crypto/SyncCrypto.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace vellis;
using vellis::testing::countingKey;
using vellis::testing::secretFromHex;

TEST(RecoveryKeyText, IsUrlSafeBase64InDottedGroupsOfFour) {
    EXPECT_EQ(encodeRecoveryKey(countingKey()), "AAEC.AwQF.BgcI.CQoL.DA0O.DxAR.EhMU.FRYX.GBka.Gxwd.Hh8");
    // Bytes that need 62 and 63 show the URL-safe "-" and "_".
    EXPECT_EQ(encodeRecoveryKey(secretFromHex("fbffbe" + QByteArray(58, 'f'))),
              "-_--.____.____.____.____.____.____.____.____.____.__8");
}

TEST(RecoveryKeyText, AnyKeyGivesTenGroupsOfFourAndOneOfThree) {
    const QRegularExpression shape(QStringLiteral(R"(\A([A-Za-z0-9_-]{4}\.){10}[A-Za-z0-9_-]{3}\z)"));
    for (int i = 0; i < 50; ++i) {
        const QString text = encodeRecoveryKey(SyncCrypto::randomKey());
        EXPECT_EQ(text.size(), 53);
        EXPECT_TRUE(shape.match(text).hasMatch()) << text;
    }
}

TEST(RecoveryKeyText, DecodesAsTypedWithAnySpacingOrAlphabet) {
    const SecretBytes key = secretFromHex("fbffbe00" + QByteArray(56, 'a'));
    const QString text = encodeRecoveryKey(key);
    QString standardAlphabet = text;
    standardAlphabet.replace(u'-', u'+').replace(u'_', u'/');
    const QString variants[] = {
        text,
        QString(text).replace(u'.', u' '),
        QString(text).replace(u'.', u'\n'),
        QString(text).remove(u'.'),
        QString(text).replace(u'.', QStringLiteral(" .\t")),
        QStringLiteral("  ") + QString(text).remove(u'.').insert(7, u' ').insert(20, QStringLiteral("\r\n")) +
            QStringLiteral("\n"),
        standardAlphabet,
        QString(text).replace(u'.', QChar(0x00a0)),  // a no-break space pasted from a document
    };
    for (const QString& variant : variants) {
        SCOPED_TRACE(variant);
        EXPECT_EQ(decodeRecoveryKey(variant), key);
    }
}

// A key cut short or run on while it was copied is refused before anything is derived from it.
TEST(RecoveryKeyText, TextThatDecodesToAnythingButThirtyTwoBytesIsAFormatError) {
    const QString whole = encodeRecoveryKey(countingKey());
    const QString oneByteMore = encodeRecoveryKey(secretFromHex(QByteArray(66, 'a')));
    const QString rejected[] = {
        QStringLiteral("AAEC"),        // 3 bytes
        QStringLiteral("AAE"),         // 2 bytes
        QStringLiteral(" . "),         // nothing
        whole.left(whole.size() - 2),  // 31 bytes: the last group lost a character
        oneByteMore,                   // 33 bytes
        whole + whole,
    };
    for (const QString& text : rejected) {
        SCOPED_TRACE(text);
        EXPECT_THROW(decodeRecoveryKey(text), RecoveryKeyFormatError);
    }
    EXPECT_EQ(decodeRecoveryKey(whole), countingKey());
}

TEST(RecoveryKeyText, TextThatIsNotBase64IsAFormatError) {
    const QString valid = encodeRecoveryKey(countingKey());
    const QString rejected[] = {
        QString(valid).replace(5, 1, u'!'),
        valid + QStringLiteral("AA"),  // 45 characters leave a remainder of 1
        QStringLiteral("A"),
        QStringLiteral("AAAAA"),
        QStringLiteral("AA=A"),
        QStringLiteral("AAEC=AAA"),
        QString(valid).replace(0, 1, QStringLiteral("é")),
        QString(valid).replace(0, 1, QStringLiteral("Ａ")),  // a full-width letter
        QString(valid).replace(0, 1, u'\0'),
    };
    for (const QString& text : rejected) {
        SCOPED_TRACE(text);
        EXPECT_THROW(decodeRecoveryKey(text), RecoveryKeyFormatError);
    }
}
