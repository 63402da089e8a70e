#include "AbstractSocket.h"
#include "HandOverServer.h"
#include "NamedMutex.h"
#include "WindowActivation.h"

#include <QtTest>

#include <atomic>
#include <csignal>
#include <future>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace tavrin::platform;
using namespace std::chrono_literals;

Q_DECLARE_METATYPE(tavrin::platform::HandOverResult)

namespace {

// Names of this process only, so parallel test runs never meet.
std::string UniqueName(const char* what) {
    static int counter = 0;
    return "tavrin-test/" + std::to_string(::getpid()) + "/" + what + "/" + std::to_string(++counter);
}

// Runs a blocking hand-over request on another thread while this one serves events.
HandOverResult RequestWhileServing(const std::string& name, const std::string& token = {}) {
    auto result = std::async(std::launch::async, [name, token] { return RequestHandOver(name, 5s, token); });
    while (result.wait_for(0s) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return result.get();
}

} // namespace

class SingleInstanceTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void secondHolderWaitsUntilRelease() {
        const std::string name = UniqueName("mutex");
        NamedMutex first(name), second(name);
        QCOMPARE(first.Wait(0ms), NamedMutex::WaitResult::Acquired);
        QVERIFY(first.Owned());
        QCOMPARE(second.Wait(50ms), NamedMutex::WaitResult::TimedOut);
        QVERIFY(!second.Owned());
        first.Release();
        QCOMPARE(second.Wait(0ms), NamedMutex::WaitResult::Acquired);
    }

    void waiterGetsMutexReleasedDuringItsWait() {
        const std::string name = UniqueName("mutex");
        auto first = std::make_unique<NamedMutex>(name);
        QCOMPARE(first->Wait(0ms), NamedMutex::WaitResult::Acquired);
        auto waiter = std::async(std::launch::async, [name] {
            NamedMutex second(name);
            return second.Wait(10s);
        });
        QCOMPARE(waiter.wait_for(100ms), std::future_status::timeout);
        first.reset(); // closing also releases
        QCOMPARE(waiter.get(), NamedMutex::WaitResult::Acquired);
    }

    // The kernel drops the name with its owner, so a killed holder never holds up the next copy.
    void killedHolderFreesTheMutex() {
        const std::string name = UniqueName("mutex");
        int ready[2];
        QVERIFY(::pipe(ready) == 0);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            NamedMutex held(name);
            const char ok = held.Wait(0ms) == NamedMutex::WaitResult::Acquired ? 'y' : 'n';
            (void)!::write(ready[1], &ok, 1);
            ::pause();
            ::_exit(0);
        }
        ::close(ready[1]);
        char ok = 0;
        QCOMPARE(::read(ready[0], &ok, 1), ssize_t{1});
        ::close(ready[0]);
        QCOMPARE(ok, 'y');

        NamedMutex mine(name);
        QCOMPARE(mine.Wait(0ms), NamedMutex::WaitResult::TimedOut);
        ::kill(child, SIGKILL);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QCOMPARE(mine.Wait(0ms), NamedMutex::WaitResult::Acquired);
    }

    void unusableNameFailsWithoutWaiting() {
        NamedMutex tooLong(std::string(200, 'x'));
        QCOMPARE(tooLong.Wait(10s), NamedMutex::WaitResult::Failed);
    }

    void namesAreScopedByDisplay() {
        const QByteArray saved = qgetenv("DISPLAY");
        qputenv("DISPLAY", ":7");
        const std::string seven = SessionScopedName("M");
        qputenv("DISPLAY", ":7.1");
        const std::string sevenScreen1 = SessionScopedName("M");
        qputenv("DISPLAY", ":8");
        const std::string eight = SessionScopedName("M");
        qputenv("DISPLAY", saved);
        QCOMPARE(seven, sevenScreen1);
        QVERIFY(seven != eight);
        QVERIFY(seven.rfind("M/", 0) == 0);
        QVERIFY(HandOverName("TForm1", "Tavrin") != HandOverName("TForm1", "Other"));
        QVERIFY(HandOverName("TForm1", "Tavrin") != HandOverName("TForm2", "Tavrin"));
    }

    void handOverReachesTheRunningCopy() {
        const std::string name = UniqueName("handover");
        int requests = 0;
        HandOverServer server(
            name, [&](const std::string&) { return ++requests, true; }, nullptr);
        QVERIFY(server.IsListening());
        QCOMPARE(RequestWhileServing(name), HandOverResult::HandedOver);
        QCOMPARE(requests, 1);
        QCOMPARE(RequestWhileServing(name), HandOverResult::HandedOver);
        QCOMPARE(requests, 2);

        // The name is taken while the first server lives.
        HandOverServer second(
            name, [](const std::string&) { return true; }, nullptr);
        QVERIFY(!second.IsListening());
    }

    // The running copy gets the asking copy's activation token, or none where that is no token.
    void handOverCarriesTheToken_data() {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("received");
        const QString mutterLike = QStringLiteral("0f3c8a52-5c7e-4d4b-9a3e-3b1d0c2e9f10_TIME42");
        QTest::newRow("compositor token") << mutterLike << mutterLike;
        QTest::newRow("startup id") << QStringLiteral("launcher-1234-host-tavrin-0_TIME987")
                                    << QStringLiteral("launcher-1234-host-tavrin-0_TIME987");
        QTest::newRow("none") << QString() << QString();
        QTest::newRow("blank inside") << QStringLiteral("two words") << QString();
        QTest::newRow("line break") << QStringLiteral("abc\nraise") << QString();
        QTest::newRow("not ASCII") << QStringLiteral("權杖") << QString();
        QTest::newRow("255 bytes") << QString(255, u'x') << QString(255, u'x');
        QTest::newRow("256 bytes") << QString(256, u'x') << QString();
    }

    void handOverCarriesTheToken() {
        QFETCH(QString, given);
        QFETCH(QString, received);
        const std::string name = UniqueName("handover");
        QStringList tokens;
        HandOverServer server(
            name,
            [&](const std::string& token) {
                tokens << QString::fromStdString(token);
                return true;
            },
            nullptr);
        QCOMPARE(RequestWhileServing(name, given.toStdString()), HandOverResult::HandedOver);
        QCOMPARE(tokens, QStringList{received});
    }

    // The launcher's token is read once, before the toolkit starts; the Wayland one leaves the
    // environment so that no later window or started program spends it again.
    void launchTokenComesFromTheEnvironment_data() {
        QTest::addColumn<QByteArray>("wayland");
        QTest::addColumn<QByteArray>("x11");
        QTest::addColumn<QString>("token");
        QTest::newRow("Wayland") << QByteArray("wl_TIME1") << QByteArray() << QStringLiteral("wl_TIME1");
        QTest::newRow("X11") << QByteArray() << QByteArray("x_TIME2") << QStringLiteral("x_TIME2");
        QTest::newRow("both: the same launch") << QByteArray("wl_TIME3") << QByteArray("wl_TIME3")
                                               << QStringLiteral("wl_TIME3");
        QTest::newRow("none") << QByteArray() << QByteArray() << QString();
        QTest::newRow("not a token") << QByteArray("a b") << QByteArray() << QString();
    }

    void launchTokenComesFromTheEnvironment() {
        QFETCH(QByteArray, wayland);
        QFETCH(QByteArray, x11);
        QFETCH(QString, token);
        const auto set = [](const char* name, const QByteArray& value) {
            if (value.isEmpty())
                qunsetenv(name);
            else
                qputenv(name, value);
        };
        set("XDG_ACTIVATION_TOKEN", wayland);
        set("DESKTOP_STARTUP_ID", x11);
        QCOMPARE(QString::fromStdString(TakeLaunchToken()), token);
        QVERIFY(!qEnvironmentVariableIsSet("XDG_ACTIVATION_TOKEN"));
        QCOMPARE(qgetenv("DESKTOP_STARTUP_ID"), x11);
        qunsetenv("DESKTOP_STARTUP_ID");
    }

    void noRunningCopy() {
        const std::string name = UniqueName("handover");
        QCOMPARE(RequestHandOver(name, 1s), HandOverResult::NoRunningCopy);
        {
            HandOverServer server(
                name, [](const std::string&) { return true; }, nullptr);
            QVERIFY(server.IsListening());
        }
        // Gone with its window: the name is free and nobody answers.
        QCOMPARE(RequestHandOver(name, 1s), HandOverResult::NoRunningCopy);
        HandOverServer again(
            name, [](const std::string&) { return true; }, nullptr);
        QVERIFY(again.IsListening());
    }

    void windowThatNoLongerQualifiesIsNotTheRunningCopy() {
        const std::string name = UniqueName("handover");
        HandOverServer server(
            name, [](const std::string&) { return false; }, nullptr);
        QCOMPARE(RequestWhileServing(name), HandOverResult::NoRunningCopy);
    }

    void foundButSilentCopyStillCounts() {
        const std::string name = UniqueName("handover");
        int requests = 0;
        HandOverServer server(
            name, [&](const std::string&) { return ++requests, true; }, nullptr);
        // No events are processed here, as when the running copy is busy.
        QCOMPARE(RequestHandOver(name, 100ms), HandOverResult::HandedOver);
        QTRY_COMPARE(requests, 1); // served once its loop runs again
    }

    // What the far end of the name does with the request decides whether a copy was found.
    void farEndDecides_data() {
        QTest::addColumn<int>("behaviour");
        QTest::addColumn<HandOverResult>("result");
        QTest::newRow("answers done") << 0 << HandOverResult::HandedOver;
        QTest::newRow("answers none") << 1 << HandOverResult::NoRunningCopy;
        QTest::newRow("takes the request, hangs up silently") << 2 << HandOverResult::NoRunningCopy;
        QTest::newRow("stops listening with the request pending") << 3 << HandOverResult::NoRunningCopy;
        QTest::newRow("takes the request, stays silent") << 4 << HandOverResult::HandedOver;
    }

    void farEndDecides() {
        QFETCH(int, behaviour);
        QFETCH(HandOverResult, result);
        const std::string name = UniqueName("handover");
        const int listener = BindAbstract(name, true);
        QVERIFY(listener >= 0);
        std::atomic<bool> done{false};
        auto farEnd = std::async(std::launch::async, [&] {
            if (behaviour == 3) {
                std::this_thread::sleep_for(100ms);
                ::close(listener);
                return;
            }
            const int fd = ::accept(listener, nullptr, nullptr);
            char request[16];
            (void)!::recv(fd, request, sizeof request, 0);
            if (behaviour == 0)
                (void)!::send(fd, "done\n", 5, MSG_NOSIGNAL);
            else if (behaviour == 1)
                (void)!::send(fd, "none\n", 5, MSG_NOSIGNAL);
            while (behaviour == 4 && !done)
                std::this_thread::sleep_for(10ms);
            ::close(fd);
            ::close(listener);
        });
        QCOMPARE(RequestHandOver(name, behaviour == 4 ? 300ms : 5s), result);
        done = true;
        farEnd.get();
    }

    void strayInputIsIgnored() {
        const std::string name = UniqueName("handover");
        int requests = 0;
        HandOverServer server(
            name, [&](const std::string&) { return ++requests, true; }, nullptr);
        for (const std::string& junk :
             {std::string("hello\n"), std::string(500, 'r'), std::string("raise \n"),
              std::string("raise a b\n"), std::string("raise \x01\n"),
              std::string("raise ") + std::string(256, 't') + "\n", std::string("raisetoken\n")}) {
            const int fd = ConnectAbstract(name);
            QVERIFY(fd >= 0);
            QCOMPARE(::send(fd, junk.data(), junk.size(), MSG_NOSIGNAL), static_cast<ssize_t>(junk.size()));
            // The server hangs up without acting.
            ssize_t n = -1;
            const auto hungUp = [&] {
                QCoreApplication::processEvents();
                char byte;
                n = ::recv(fd, &byte, 1, MSG_DONTWAIT);
                return n >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
            };
            QTRY_VERIFY(hungUp());
            QVERIFY(n <= 0);
            ::close(fd);
        }
        QCOMPARE(requests, 0);
    }
};

QTEST_GUILESS_MAIN(SingleInstanceTest)
#include "tst_singleinstance.moc"
