#include "platform/HandOverServer.h"
#include "platform/LocalSocket.h"
#include "platform/NamedMutex.h"
#include "platform/WindowActivation.h"

#include <QtTest>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <grp.h>
#include <optional>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace tavrin::platform;
using namespace std::chrono_literals;

Q_DECLARE_METATYPE(tavrin::platform::HandOverResult)

namespace {

namespace fs = std::filesystem;

// A folder of this test run's own, so parallel runs never meet.
const QTemporaryDir& Scratch() {
    static const QTemporaryDir dir;
    return dir;
}

std::string UniqueName(const char* what) {
    static int counter = 0;
    return (fs::path(Scratch().path().toStdString()) / (std::string(what) + std::to_string(++counter)))
        .string();
}

// Sets an environment variable (or unsets it, for nullopt) for its lifetime.
class EnvironmentValue final {
public:
    EnvironmentValue(const char* name, const std::optional<std::string>& value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name)) {
        if (value)
            qputenv(name, QByteArray::fromStdString(*value));
        else
            qunsetenv(name);
    }
    ~EnvironmentValue() {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    EnvironmentValue(const EnvironmentValue&) = delete;
    EnvironmentValue& operator=(const EnvironmentValue&) = delete;

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

// Runs `step` in a child process as the unprivileged user nobody while this process goes on
// handling events; returns what the child wrote.
std::string AsNobodyWhileServing(const std::function<std::string()>& step) {
    int out[2];
    if (::pipe(out) != 0)
        return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(out[0]);
        const passwd* nobody = ::getpwnam("nobody");
        std::string text = "cannot drop privileges";
        if (nobody && ::setgroups(0, nullptr) == 0 &&
            ::setresgid(nobody->pw_gid, nobody->pw_gid, nobody->pw_gid) == 0 &&
            ::setresuid(nobody->pw_uid, nobody->pw_uid, nobody->pw_uid) == 0)
            text = step();
        (void)!::write(out[1], text.data(), text.size());
        ::_exit(0);
    }
    ::close(out[1]);
    ::fcntl(out[0], F_SETFL, O_NONBLOCK);
    std::string text;
    for (;;) {
        char buffer[256];
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n > 0) {
            text.append(buffer, static_cast<size_t>(n));
            continue;
        }
        if (n == 0 || errno != EAGAIN)
            break;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    ::close(out[0]);
    ::waitpid(child, nullptr, 0);
    return text;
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
        NamedMutex none{std::string()}; // no runtime folder
        NamedMutex nowhere(UniqueName("missing") + "/mutex");
        for (NamedMutex* unusable : {&none, &nowhere}) {
            QElapsedTimer waited;
            waited.start();
            QCOMPARE(unusable->Wait(10s), NamedMutex::WaitResult::Failed);
            // Half the timeout leaves any machine ample room; a wait that polls on spends all of it.
            QVERIFY2(waited.elapsed() < 5000, qPrintable(QStringLiteral("%1 ms").arg(waited.elapsed())));
        }
    }

    // One X server, one name, however DISPLAY spells it.
    void displaySpellingsOfOneServerGiveOneName_data() {
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("key");
        const std::pair<const char*, const char*> cases[] = {
            {":0", ":0"},
            {"unix:0", ":0"},
            {":0.0", ":0"},
            {"unix:0.1", ":0"},
            {"unix/anything:0", ":0"},
            {":00", ":0"},
            {":1.0", ":1"},
            {"Host.Example:10.0", "host.example:10"},
            {"tcp/localhost:10", "localhost:10"},
            {"/tmp/.X11-unix/X0", "%tmp%.X11-unix%X0"}, // a socket path names itself
        };
        for (const auto& [display, key] : cases)
            QTest::newRow(display) << QString::fromLatin1(display) << QString::fromLatin1(key);
    }

    void displaySpellingsOfOneServerGiveOneName() {
        QFETCH(QString, display);
        QFETCH(QString, key);
        QCOMPARE(QString::fromStdString(NormalisedDisplay(display.toStdString())), key);
        const EnvironmentValue set("DISPLAY", display.toStdString());
        const std::string name = SessionScopedName("M");
        QCOMPARE(name, RuntimeFolder() + "/M@" + SessionKey());
        QVERIFY(SessionKey().ends_with("_" + key.toStdString()));
    }

    void namesDifferByWindowClassAndTitle() {
        QVERIFY(HandOverName("TForm1", "Tavrin") != HandOverName("TForm1", "Other"));
        QVERIFY(HandOverName("TForm1", "Tavrin") != HandOverName("TForm2", "Tavrin"));
    }

    // Every copy of this user meets in one folder that no other user could have made or can enter or
    // remove, whatever its environment holds: the home's, else one named after the user's id alone.
    void runtimeFolderIsOnlyEverThisUsersOwn() {
        const fs::path base = UniqueName("runtime");
        const fs::path home = base / "home", runtime = base / "run", temp = base / "tmp";
        for (const fs::path& folder : {home, runtime}) {
            fs::create_directories(folder);
            fs::permissions(folder, fs::perms::owner_all);
        }
        fs::create_directories(temp);
        fs::permissions(temp, fs::perms::all | fs::perms::sticky_bit); // like /tmp
        const std::string own = (home / ".cache" / "tavrin").string();
        QCOMPARE(RuntimeFolderIn(home.string(), runtime.string(), temp.string()), own);
        QCOMPARE(fs::status(own).permissions(), fs::perms::owner_all);

        // The environment plays no part.
        {
            const EnvironmentValue homeValue("HOME", home.string());
            const EnvironmentValue xdgValue("XDG_RUNTIME_DIR", runtime.string());
            QVERIFY(RuntimeFolder() != own);
            QVERIFY(RuntimeFolder() != runtime.string());
        }

        // A ".cache" that is a file, or open to others: the session folder stands in, else one of
        // this user's in the temporary folder.
        fs::remove_all(home / ".cache");
        std::ofstream(home / ".cache") << "a file";
        QCOMPARE(RuntimeFolderIn(home.string(), runtime.string(), temp.string()), runtime.string());
        const std::string inTemp = (temp / ("tavrin-" + std::to_string(::geteuid()))).string();
        QCOMPARE(RuntimeFolderIn(home.string(), (base / "none").string(), temp.string()), inTemp);
        QCOMPARE(fs::status(inTemp).permissions(), fs::perms::owner_all);
        fs::remove(home / ".cache");
        fs::create_directory(home / ".cache");
        fs::permissions(home / ".cache", fs::perms::others_write, fs::perm_options::add);
        QCOMPARE(RuntimeFolderIn(home.string(), runtime.string(), temp.string()), runtime.string());
        // A session folder others may look in is none.
        fs::permissions(runtime, fs::perms::group_read | fs::perms::group_exec, fs::perm_options::add);
        QCOMPARE(RuntimeFolderIn(home.string(), runtime.string(), std::string()), std::string());
        fs::permissions(home / ".cache", fs::perms::others_write, fs::perm_options::remove);
        if (::geteuid() != 0)
            return;

        // Group writing is for the user's private group alone (root's is "root", with no member).
        fs::permissions(home / ".cache", fs::perms::group_write, fs::perm_options::add);
        QCOMPARE(RuntimeFolderIn(home.string(), std::string(), std::string()), own);
        const group* shared = ::getgrnam("users");
        QVERIFY(shared);
        QCOMPARE(::chown((home / ".cache").c_str(), 0, shared->gr_gid), 0);
        QCOMPARE(RuntimeFolderIn(home.string(), std::string(), std::string()), std::string());
        QCOMPARE(::chown((home / ".cache").c_str(), 0, 0), 0);

        // Another user's folder, or a link, in the place of the folder is passed over, as is a name in
        // the temporary folder that another user took first.
        const passwd* nobody = ::getpwnam("nobody");
        QVERIFY(nobody);
        fs::remove(own);
        fs::create_directory(own);
        QCOMPARE(::chown(own.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
        QCOMPARE(RuntimeFolderIn(home.string(), std::string(), std::string()), std::string());
        fs::remove(own);
        fs::create_directory_symlink(runtime, own);
        QCOMPARE(RuntimeFolderIn(home.string(), std::string(), std::string()), std::string());
        QCOMPARE(::chown(inTemp.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
        QCOMPARE(RuntimeFolderIn(std::string(), std::string(), temp.string()), std::string());
    }

    // A socket whose path is longer than a socket address holds (a deep home folder) still serves.
    void handOverReachesACopyAtAnyPathLength() {
        const fs::path deep = fs::path(UniqueName("deep")) / std::string(120, 'd');
        fs::create_directories(deep);
        const std::string name = (deep / "TForm1:Tavrin@host_:0").string();
        int requests = 0;
        HandOverServer server(
            name, [&](const std::string&) { return ++requests, true; }, nullptr);
        QVERIFY(server.IsListening());
        QVERIFY(fs::is_socket(name));
        QCOMPARE(RequestWhileServing(name), HandOverResult::HandedOver);
        QCOMPARE(requests, 1);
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
        QTest::newRow("both: the same launch")
            << QByteArray("wl_TIME3") << QByteArray("wl_TIME3") << QStringLiteral("wl_TIME3");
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
        QVERIFY(!fs::exists(name));
        QCOMPARE(RequestHandOver(name, 1s), HandOverResult::NoRunningCopy);
        // A socket file left by a copy that was killed does not keep the name.
        const int left = ListenLocal(name);
        QVERIFY(left >= 0);
        ::close(left);
        QVERIFY(fs::is_socket(name));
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
        const int listener = ListenLocal(name);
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
            const int fd = ConnectLocal(name);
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

    // A copy that connects and says nothing keeps no other from being answered, and a request that
    // arrives in pieces is read whole.
    void connectionsAreServedApart() {
        const std::string name = UniqueName("handover");
        int requests = 0;
        HandOverServer server(
            name, [&](const std::string&) { return ++requests, true; }, nullptr);
        const int silent = ConnectLocal(name);
        QVERIFY(silent >= 0);
        const int fd = ConnectLocal(name);
        QVERIFY(fd >= 0);
        for (const std::string_view piece : {"rai", "se\n"}) {
            QCOMPARE(::send(fd, piece.data(), piece.size(), MSG_NOSIGNAL),
                     static_cast<ssize_t>(piece.size()));
            QCoreApplication::processEvents();
        }
        std::string reply;
        const auto answered = [&] {
            QCoreApplication::processEvents();
            char buffer[16];
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n > 0)
                reply.append(buffer, static_cast<size_t>(n));
            return reply.find('\n') != std::string::npos;
        };
        QTRY_VERIFY(answered());
        QCOMPARE(reply, std::string("done\n"));
        QCOMPARE(requests, 1);
        ::close(fd);
        ::close(silent);
    }

    // Only a copy of this user's counts, at either end of a connection (root can enter any folder,
    // so these ends are root and nobody).
    void anotherUsersEndIsNotACopy() {
        if (::geteuid() != 0)
            QSKIP("needs root to run the other end as another user");
        const fs::path shared = UniqueName("shared");
        fs::permissions(Scratch().path().toStdString(), fs::perms::others_exec, fs::perm_options::add);
        fs::create_directory(shared);
        fs::permissions(shared, fs::perms::all);

        const std::string name = (shared / "server").string();
        int requests = 0;
        HandOverServer server(
            name, [&](const std::string&) { return ++requests, true; }, nullptr);
        QVERIFY(server.IsListening());
        ::chmod(name.c_str(), 0777);
        const std::string answer = AsNobodyWhileServing([&] {
            const int fd = ConnectLocal(name);
            if (fd < 0 || ::send(fd, "raise\n", 6, MSG_NOSIGNAL) != 6)
                return std::string("no connection");
            char reply[16];
            const ssize_t n = ::recv(fd, reply, sizeof reply, 0);
            return n <= 0 ? std::string("hung up") : std::string(reply, static_cast<size_t>(n));
        });
        QCOMPARE(QString::fromStdString(answer), QStringLiteral("hung up"));
        QCOMPARE(requests, 0);

        // A listener of nobody's in the place of the name is no copy of this user's.
        const std::string theirs = (shared / "theirs").string();
        auto farEnd = std::async(std::launch::async, [&] {
            return AsNobodyWhileServing([&] {
                const int listener = ListenLocal(theirs);
                pollfd p{listener, POLLIN, 0};
                if (listener < 0 || ::poll(&p, 1, 10000) != 1)
                    return std::string("no request");
                const int fd = ::accept(listener, nullptr, nullptr);
                (void)!::send(fd, "done\n", 5, MSG_NOSIGNAL);
                return std::string("answered");
            });
        });
        QTRY_VERIFY_WITH_TIMEOUT(fs::exists(theirs), 10000);
        QCOMPARE(RequestHandOver(theirs, 5s), HandOverResult::NoRunningCopy);
        ::close(ConnectLocal(theirs)); // lets the far end finish if the request never came
        farEnd.get();
    }
};

QTEST_GUILESS_MAIN(SingleInstanceTest)
#include "tst_singleinstance.moc"
