// The UI's Big5 boundary: table bytes shown as text, typed text turned back into bytes.
#include "platform/Big5.h"

#include <QTest>

using tavrin::platform::FromBig5;
using tavrin::platform::ToBig5;

class TestBig5 final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void roundTrip_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("ascii") << QStringLiteral("Btu/秒") << QByteArray("Btu/\xac\xed");
        QTest::newRow("degrees") << QStringLiteral("攝氏(℃)") << QByteArray("\xc4\xe1\xa4\xf3(\xa2J)");
        QTest::newRow("full-width colon") << QStringLiteral("：") << QByteArray("\xa1G");
        QTest::newRow("empty") << QString() << QByteArray();
    }
    void roundTrip() {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        const std::string raw(bytes.constData(), static_cast<size_t>(bytes.size()));
        QCOMPARE(FromBig5(raw), text);
        const auto encoded = ToBig5(text);
        QVERIFY(encoded.has_value());
        QCOMPARE(*encoded, raw);
    }

    void badBytesShowAsReplacementAndDecodingGoesOn() {
        // 0xFF starts no character; 0xA4 alone at the end is half a character.
        QCOMPARE(FromBig5(std::string("a\xff"
                                      "b\xa4",
                                      4)),
                 QStringLiteral("a\uFFFDb\uFFFD"));
    }

    void charactersWithoutBig5FormAreRefused() {
        QVERIFY(!ToBig5(QStringLiteral("公尺😀")).has_value());
        QVERIFY(!ToBig5(QStringLiteral("한")).has_value());
        const auto firstNonBig5 = [](const QString& text) {
            return QString::fromStdString(
                tavrin::rules::FirstNonBig5(tavrin::platform::Codec(), text.toStdString()));
        };
        QCOMPARE(firstNonBig5(QStringLiteral("公尺😀x")), QStringLiteral("😀"));
        QCOMPARE(firstNonBig5(QStringLiteral("公尺")), QString());
    }
};

QTEST_APPLESS_MAIN(TestBig5)
#include "tst_big5.moc"
