#include "TestSupport.h"
#include "platform/Calculator.h"
#include "rules/CalculatorPlan.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

using tavrin::platform::CalculatorOutcome;
using tavrin::rules::CalculatorPlan;
using tavrin::rules::TopLevelWindow;
using Step = CalculatorPlan::Step;
using Windows = std::vector<TopLevelWindow>;

Q_DECLARE_METATYPE(Windows)
Q_DECLARE_METATYPE(Step)

namespace {

// Sets PATH for its lifetime.
class PathOverride final {
public:
    explicit PathOverride(const QByteArray& path) : m_saved(qgetenv("PATH")) { qputenv("PATH", path); }
    ~PathOverride() { qputenv("PATH", m_saved); }
    PathOverride(const PathOverride&) = delete;
    PathOverride& operator=(const PathOverride&) = delete;

private:
    QByteArray m_saved;
};

} // namespace

class TestCalculator final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The rule with the calculators this system has.
    void plan_data() {
        QTest::addColumn<Windows>("windows");
        QTest::addColumn<QStringList>("onPath");
        QTest::addColumn<Step>("step");
        QTest::addColumn<quint64>("window");
        QTest::addColumn<QString>("program");

        const QStringList none;
        const QStringList some{QStringLiteral("galculator"), QStringLiteral("kcalc"),
                               QStringLiteral("xcalc")};
        const QString kcalc = QStringLiteral("/bin/kcalc");
        const std::string calc = "小算盤";

        QTest::newRow("nothing runs, nothing to start")
            << Windows{} << none << Step::Nothing << quint64{0} << QString();
        QTest::newRow("nothing runs, first program of the list found")
            << Windows{{1, "Tavrin", false}} << some << Step::Start << quint64{0} << kcalc;
        QTest::newRow("running calculator raised") << Windows{{1, "Tavrin", false}, {7, calc, false}} << some
                                                   << Step::Raise << quint64{7} << QString();
        QTest::newRow("minimised calculator restored")
            << Windows{{7, calc, true}} << some << Step::Restore << quint64{7} << QString();
        QTest::newRow("topmost of two wins")
            << Windows{{3, calc, true}, {7, calc, false}} << some << Step::Restore << quint64{3} << QString();
        QTest::newRow("title only containing it does not count")
            << Windows{{4, calc + " - 說明", false}, {5, " " + calc, false}} << some << Step::Start
            << quint64{0} << kcalc;
        QTest::newRow("untitled windows skipped")
            << Windows{{2, "", false}, {9, calc, false}} << none << Step::Raise << quint64{9} << QString();
        QTest::newRow("a Linux calculator's title")
            << Windows{{6, "Calculator", false}} << some << Step::Raise << quint64{6} << QString();
        QTest::newRow("titles compare exactly")
            << Windows{{6, "calculator", false}} << none << Step::Nothing << quint64{0} << QString();
    }

    void plan() {
        QFETCH(Windows, windows);
        QFETCH(QStringList, onPath);
        QFETCH(Step, step);
        QFETCH(quint64, window);
        QFETCH(QString, program);

        QStringList asked;
        const CalculatorPlan plan = tavrin::rules::PlanCalculator(
            windows, tavrin::platform::CalculatorTitles(), tavrin::platform::CalculatorPrograms(),
            [&](const std::string& wanted) {
                const QString name = QString::fromStdString(wanted);
                asked << name;
                return onPath.contains(name) ? "/bin/" + wanted : std::string();
            });
        QCOMPARE(plan.step, step);
        QCOMPARE(quint64{plan.window}, window);
        QCOMPARE(QString::fromStdString(plan.program), program);
        // PATH is only searched when no calculator runs.
        if (step == Step::Raise || step == Step::Restore)
            QVERIFY(asked.isEmpty());
    }

    // Off X11 (this test runs offscreen) the search is skipped and a calculator is started directly.
    void startsWithoutShellOffX11() {
        QVERIFY(QGuiApplication::platformName() != QLatin1String("xcb"));
        QTemporaryDir bin;
        QVERIFY(bin.isValid());
        const QString marker = bin.filePath(QStringLiteral("started"));
        QFile script(bin.filePath(QStringLiteral("xcalc")));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\necho \"$0\" >> '%1'\n").arg(marker).toUtf8());
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        {
            const PathOverride path(bin.path().toUtf8());
            QCOMPARE(tavrin::platform::LaunchCalculator(), CalculatorOutcome::Started);
        }
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 10000);

        const PathOverride empty(bin.filePath(QStringLiteral("nowhere")).toUtf8());
        QCOMPARE(tavrin::platform::LaunchCalculator(), CalculatorOutcome::NotStarted);
    }
};

TAVRIN_TEST_MAIN(TestCalculator)
#include "tst_calculator.moc"
