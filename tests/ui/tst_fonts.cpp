// Run by user_fonts.py, which gives the font system copies of a free font renamed "Times New Roman"
// and (beside an English name) "標楷體", as fonts of the user's own.
#include "TestSupport.h"
#include "platform/InstalledFonts.h"
#include "ui/Looks.h"

#include <QApplication>
#include <QFontInfo>
#include <QtTest>

using namespace tavrin;

class FontsTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { ui::RegisterFontSubstitutions(); }

    // Only a font that carries the name counts, never a name the font system maps onto another font.
    void aFamilyIsInstalledOnlyUnderItsOwnNames() {
        QVERIFY(platform::FontFamilyInstalled(QStringLiteral("Times New Roman")));
        QVERIFY(platform::FontFamilyInstalled(QStringLiteral("標楷體")));
        QVERIFY(platform::FontFamilyInstalled(QStringLiteral("Liberation Sans")));
        QVERIFY(!platform::FontFamilyInstalled(QStringLiteral("MS Sans Serif")));
        QVERIFY(!platform::FontFamilyInstalled(QStringLiteral("Arial"))); // an alias of Liberation Sans
    }

    // The user's own font of a family the windows name is drawn; a family the user lacks takes its
    // stand-in.
    void theUsersOwnFamiliesComeBeforeTheStandIns() {
        QCOMPARE(QFontInfo(ui::PixelFont(ui::kTimesFamily, 17)).family(), QStringLiteral("Times New Roman"));
        const QString kai = QFontInfo(ui::PixelFont(ui::kKaiFamily, 17)).family();
        QVERIFY2(kai == QStringLiteral("標楷體") || kai == QStringLiteral("Tavrin Test Kai"),
                 qPrintable(kai));
        QCOMPARE(QFontInfo(ui::PixelFont(ui::kSansFamily, 13)).family(), QStringLiteral("Liberation Sans"));
        // Characters the user's font lacks still come from the stand-ins after it.
        const QStringList families = ui::PixelFont(ui::kTimesFamily, 17).families();
        QCOMPARE(families.first(), QStringLiteral("Times New Roman"));
        QVERIFY2(families.contains(QStringLiteral("AR PL UKai TW"), Qt::CaseInsensitive),
                 qPrintable(families.join(QLatin1Char(','))));
    }
};

QTEST_MAIN(FontsTest)
#include "tst_fonts.moc"
