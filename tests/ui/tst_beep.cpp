#include "TestSupport.h"
#include "platform/Beep.h"
#include "ui/Dialogs.h"
#include "ui/EntryField.h"
#include "ui/Looks.h"
#include "ui/TranUnit.h"

#include <QApplication>
#include <QTest>
#include <QWindow>

using tavrin::platform::BeepSound;
using tavrin::platform::BeepSoundFor;
using tavrin::ui::TForm1;

Q_DECLARE_METATYPE(tavrin::platform::BeepSound)

// The end-to-end tests also run this on a Wayland compositor, where a refusal must not be silent.
class TestBeep final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        tavrin::ui::RegisterFontSubstitutions();
        qInfo("platform %s", qPrintable(QGuiApplication::platformName()));
    }

    void soundForEachDisplay_data() {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<BeepSound>("sound");
        QTest::newRow("X11") << QStringLiteral("xcb") << BeepSound::DisplayBell;
        QTest::newRow("Wayland") << QStringLiteral("wayland") << BeepSound::SoundTheme;
        QTest::newRow("Wayland with EGL") << QStringLiteral("wayland-egl") << BeepSound::SoundTheme;
        QTest::newRow("frame buffer") << QStringLiteral("linuxfb") << BeepSound::SoundTheme;
    }

    void soundForEachDisplay() {
        QFETCH(QString, platform);
        QFETCH(BeepSound, sound);
        QCOMPARE(BeepSoundFor(platform), sound);
    }

    // A typed key that is refused beeps once, the way this display server is heard.
    void refusedKeyIsHeard() {
        const tavrin::test::TempFolder dir;
        tavrin::test::BeepRecorder beeps;
        tavrin::ui::DialogPort boxes;
        TForm1 form(boxes, dir.unitFile());
        boxes.SetMainWindow(&form);
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QTRY_COMPARE(QApplication::focusWidget(), form.FEdit(1));

        QTest::keyClick(form.windowHandle(), 'a');
        QCOMPARE(form.FEdit(1)->text(), QStringLiteral("1"));
        const std::vector<BeepSound> expected{BeepSoundFor(QGuiApplication::platformName())};
        QCOMPARE(beeps.sounds(), expected);
        if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
            QCOMPARE(beeps.sounds().front(), BeepSound::SoundTheme);
    }
};

TAVRIN_TEST_MAIN(TestBeep)
#include "tst_beep.moc"
