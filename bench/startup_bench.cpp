// From starting the program to the first page. The real program is started
// on a display of its own (a private Xvfb): the time until its login window
// is on the screen, the login itself (the first operator, the empty password
// of the generated file) and the memory the process has taken by
// then. Beside it, the database part alone: opening Member.dat and the
// statements the main window runs at start-up (operator list, daily reminder
// switch, expiry of cards).

#include <benchmark/benchmark.h>

#include <QDate>
#include <QDir>

#include <sqlite3.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <set>
#include <string>

#include "members/card_expiry.h"
#include "core/data_module.h"
#include "core/login.h"
#include "bench/bench_support.h"

// Last: Xlib's macros (None, Bool, Status) would clash with Qt's headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>

namespace {

QDate lastBusinessDay() {
    const SqlRows rows = BenchDb().OpenSQL(QStringLiteral("select max(id) from xfxx"));
    return QDate::fromString(rows.scalar().toString().left(8), QStringLiteral("yyyyMMdd"));
}

void exec(sqlite3* db, const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
}

void rawOpenAndClose(const QByteArray& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        throw std::runtime_error(sqlite3_errmsg(db));
    }
    RawQuery check(db, "select count(*) from sqlite_master where type='table' and name='hyxx'");
    check.run({}, false);
    exec(db, "pragma journal_mode=delete");
    exec(db, "pragma synchronous=full");
    exec(db, "pragma foreign_keys=off");
    sqlite3_close(db);
}

void rawExpire(sqlite3* db, const std::string& today) {
    exec(db, "begin immediate");
    for (const char* table : {"hyczk", "hyzkk"}) {
        const std::string sql = std::string("update ") + table +
                                " set kzt='不可用' where kzt='可用' and jzzt=1 and jzrq<>'' and ?>jzrq";
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
        sqlite3_bind_text(statement, 1, today.c_str(), -1, SQLITE_STATIC);
        if (sqlite3_step(statement) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db));
        sqlite3_finalize(statement);
    }
    exec(db, "commit");
}

// Ours and the raw engine in turn in every iteration, the order turning
// each time (the first to run reads cold pages): processor time per call of
// each, ratio = ours / raw.
template <typename Ours, typename Raw>
void measureInTurn(benchmark::State& state, Ours&& ours, Raw&& raw) {
    double oursUs = 0, rawUs = 0;
    int calls = 0;
    for (auto _ : state) {
        const auto timed = [](auto&& f, double& total) {
            const double start = CpuMicroseconds();
            f();
            total += CpuMicroseconds() - start;
        };
        if (calls % 2 == 0) {
            timed(ours, oursUs);
            timed(raw, rawUs);
        } else {
            timed(raw, rawUs);
            timed(ours, oursUs);
        }
        ++calls;
    }
    calls = std::max(calls, 1);
    state.counters["ours_us"] = oursUs / calls;
    state.counters["raw_us"] = rawUs / calls;
    state.counters["ratio"] = oursUs / std::max(rawUs, 1e-9);
}

// Opening the file as the data module does: existence check, the member
// table check, journal settings.
void BM_Startup_OpenDatabase(benchmark::State& state) {
    const QString dir = BenchDatabaseDir();
    const QByteArray path = (dir + QLatin1Char('/') + TDataModule5::databaseFileName()).toUtf8();
    measureInTurn(
        state,
        [&] {
            TDataModule5 db(dir);
            if (!db.open()) state.SkipWithError(qPrintable(db.lastError()));
        },
        [&] { rawOpenAndClose(path); });
}

// The expiry of cards at start-up: two updates that look at every card.
void BM_Startup_ExpireCards(benchmark::State& state) {
    TDataModule5& db = BenchDb();
    const QDate today = lastBusinessDay();
    const std::string day = today.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
    measureInTurn(
        state,
        [&] {
            if (!ExpireCards(db, today)) state.SkipWithError(qPrintable(db.lastError()));
        },
        [&] { rawExpire(RawDb(), day); });
}

// Everything from opening the file to the first page, but the password
// check (a deliberately slow hash).
void BM_Startup_All(benchmark::State& state) {
    const QString dir = BenchDatabaseDir();
    const QDate today = lastBusinessDay();
    for (auto _ : state) {
        TDataModule5 db(dir);
        if (!db.open()) state.SkipWithError(qPrintable(db.lastError()));
        benchmark::DoNotOptimize(OperatorNames(db));
        benchmark::DoNotOptimize(db.OpenSQL(QStringLiteral("select * from mrtx")));
        if (!ExpireCards(db, today)) state.SkipWithError(qPrintable(db.lastError()));
    }
}

// A private X server for the launches, so that nothing on the developer's
// screen (or the lack of one) changes the figures.
class PrivateDisplay final {
public:
    PrivateDisplay() {
        int fds[2];
        if (pipe(fds) != 0) throw std::runtime_error("pipe");
        m_server = fork();
        if (m_server == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x800x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (number.empty()) throw std::runtime_error("Xvfb did not start (is the xvfb package installed?)");
        m_name = ":" + number;
        m_display = XOpenDisplay(m_name.c_str());
        if (!m_display) throw std::runtime_error("cannot open " + m_name);
        int damageError = 0;
        if (!XDamageQueryExtension(m_display, &m_damageEvent, &damageError))
            throw std::runtime_error("the X server has no DAMAGE extension");
        // A window watched or read just as its program ends is gone: no error.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        XSelectInput(m_display, DefaultRootWindow(m_display), SubstructureNotifyMask);
    }
    ~PrivateDisplay() {
        if (m_display) XCloseDisplay(m_display);
        kill(m_server, SIGTERM);
        waitpid(m_server, nullptr, 0);
    }
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

    const std::string& name() const { return m_name; }

    // Waits for the next top-level window of that title to be mapped, or
    // (unmapped) to go; returns the window, or 0 after the time-out.
    Window waitFor(bool mapped, const std::string& title, Window only, int timeoutMs) {
        Window found = 0;
        waitUntil(timeoutMs, [&](const XEvent& event) {
            if (mapped && event.type == MapNotify && titleOf(event.xmap.window) == title) found = event.xmap.window;
            if (!mapped && event.type == UnmapNotify && event.xunmap.window == only) found = only;
            if (!mapped && event.type == DestroyNotify && event.xdestroywindow.window == only) found = only;
            return found != 0;
        });
        return found;
    }

    // Waits until the program has drawn into the window (its first picture
    // reaches the server); false after the time-out. Every top-level window
    // is watched from its creation, so a drawing before this call counts.
    bool waitDrawn(Window window, int timeoutMs) {
        return m_drawn.count(window) != 0 ||
               waitUntil(timeoutMs, [&](const XEvent&) { return m_drawn.count(window) != 0; });
    }

    // A key pressed and released in the window, as a keyboard would send it
    // to the window that has the focus.
    void press(Window window, KeySym keySym) {
        XSetInputFocus(m_display, window, RevertToParent, CurrentTime);
        for (const int type : {KeyPress, KeyRelease}) {
            XEvent event{};
            XKeyEvent& key = event.xkey;
            key.type = type;
            key.display = m_display;
            key.window = window;
            key.root = DefaultRootWindow(m_display);
            key.subwindow = 0;
            key.time = CurrentTime;
            key.same_screen = True;
            key.keycode = XKeysymToKeycode(m_display, keySym);
            XSendEvent(m_display, window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
        }
        XFlush(m_display);
    }

private:
    // Reads events until `done` says so; false after the time-out.
    template <typename Done>
    bool waitUntil(int timeoutMs, Done done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < deadline) {
            while (XPending(m_display)) {
                XEvent event;
                XNextEvent(m_display, &event);
                noteDrawing(event);
                if (done(event)) return true;
            }
            pollfd connection{ConnectionNumber(m_display), POLLIN, 0};
            poll(&connection, 1, 5);
        }
        return false;
    }

    // Top-level windows get a damage watch when created; the first drawing
    // into one marks it drawn.
    void noteDrawing(const XEvent& event) {
        const Window root = DefaultRootWindow(m_display);
        if (event.type == CreateNotify && event.xcreatewindow.parent == root) {
            XDamageCreate(m_display, event.xcreatewindow.window, XDamageReportNonEmpty);
        } else if (event.type == m_damageEvent + XDamageNotify) {
            const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
            m_drawn.insert(damage.drawable);
            XDamageSubtract(m_display, damage.damage, 0, 0);
        } else if (event.type == DestroyNotify) {
            m_drawn.erase(event.xdestroywindow.window);
        }
    }

    std::string titleOf(Window window) {
        Atom type;
        int format;
        unsigned long items, after;
        unsigned char* data = nullptr;
        const Atom name = XInternAtom(m_display, "_NET_WM_NAME", False);
        const Atom utf8 = XInternAtom(m_display, "UTF8_STRING", False);
        std::string title;
        if (XGetWindowProperty(m_display, window, name, 0, 256, False, utf8, &type, &format, &items, &after, &data) ==
                Success &&
            data) {
            title.assign(reinterpret_cast<char*>(data), items);
        }
        if (data) XFree(data);
        return title;
    }

    pid_t m_server = -1;
    std::string m_name;
    Display* m_display = nullptr;
    int m_damageEvent = 0;
    std::set<Window> m_drawn;
};

double statusMb(pid_t pid, const char* field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0) return std::stod(line.substr(prefix.size())) / 1024.0;  // kB
    return 0;
}

pid_t launch(const std::string& display, const QString& dataDir) {
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("DISPLAY", display.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        const QByteArray dir = dataDir.toLocal8Bit();
        execl(XINGLAN_PROGRAM, XINGLAN_PROGRAM, "--data-dir", dir.constData(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

// The bare Qt window (with the login's controls, or empty), on the same
// display with the same settings.
pid_t launchBare(const std::string& display, bool empty = false) {
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("DISPLAY", display.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        execl(XINGLAN_BARE_WINDOW, XINGLAN_BARE_WINDOW, empty ? "--empty" : static_cast<char*>(nullptr),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

void stop(pid_t pid) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

// No operator is chosen at first: Down takes the first (admin), Enter moves
// to the password (empty in the generated file), Enter logs in.
void logIn(PrivateDisplay& display, Window login) {
    display.press(login, XK_Down);
    display.press(login, XK_Return);
    display.press(login, XK_Return);
}

double msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The program as the operator starts it: wall time from launch until the
// login window is mapped (the benchmark's time) and until it is drawn
// (drawn_ms), then the login (counter login_ms, until the login window goes),
// and the process's peak memory at the login window and after the login.
void BM_Startup_LaunchToLogin(benchmark::State& state) {
    const std::string loginTitle = "星澜会员管理系统 - 操作员登录";
    constexpr int kTimeoutMs = 30000;
    std::unique_ptr<PrivateDisplay> server;
    try {
        server = std::make_unique<PrivateDisplay>();
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    PrivateDisplay& display = *server;
    // One untimed run: the first brings the libraries and the file into the
    // page cache, and brings the file to this version's layout.
    {
        const pid_t pid = launch(display.name(), BenchDatabaseDir());
        const Window login = display.waitFor(true, loginTitle, 0, kTimeoutMs);
        if (login) {
            logIn(display, login);
            display.waitFor(false, {}, login, kTimeoutMs);
        }
        stop(pid);
        if (!login) {
            state.SkipWithError("the login window did not appear");
            return;
        }
    }
    // The bare window once untimed too, then launched before each run of ours.
    const std::string bareTitle = "bare window";
    stop(launchBare(display.name()));
    double loginMs = 0, peakAtLogin = 0, peakAfter = 0, bareMs = 0, bareWorst = 0, oursWorst = 0, oursTotal = 0;
    double emptyMs = 0, oursDrawn = 0, bareDrawn = 0, emptyDrawn = 0;
    int runs = 0;
    // Wall times until a window is mapped and until it is drawn.
    struct Shown {
        double mapped = -1, drawn = -1;
    };
    const auto timeBare = [&](bool empty) {
        const auto started = std::chrono::steady_clock::now();
        const pid_t pid = launchBare(display.name(), empty);
        Shown shown;
        if (const Window window = display.waitFor(true, bareTitle, 0, kTimeoutMs)) {
            shown.mapped = msSince(started);
            if (display.waitDrawn(window, kTimeoutMs)) shown.drawn = msSince(started);
        }
        stop(pid);
        return shown;
    };
    for (auto _ : state) {
        const Shown bare = timeBare(false);
        const Shown empty = timeBare(true);
        if (bare.drawn < 0 || empty.drawn < 0) {
            state.SkipWithError("the bare window did not appear");
            break;
        }
        bareMs += bare.mapped;
        bareWorst = std::max(bareWorst, bare.mapped);
        emptyMs += empty.mapped;
        bareDrawn += bare.drawn;
        emptyDrawn += empty.drawn;
        const auto started = std::chrono::steady_clock::now();
        const pid_t pid = launch(display.name(), BenchDatabaseDir());
        const Window login = display.waitFor(true, loginTitle, 0, kTimeoutMs);
        const double launchMs = msSince(started);
        if (!login || !display.waitDrawn(login, kTimeoutMs)) {
            stop(pid);
            state.SkipWithError("the login window did not appear");
            break;
        }
        oursDrawn += msSince(started);
        oursWorst = std::max(oursWorst, launchMs);
        oursTotal += launchMs;
        peakAtLogin += statusMb(pid, "VmHWM");
        const auto pressed = std::chrono::steady_clock::now();
        logIn(display, login);
        const bool gone = display.waitFor(false, {}, login, kTimeoutMs) != 0;
        loginMs += msSince(pressed);
        peakAfter += statusMb(pid, "VmHWM");
        stop(pid);
        state.SetIterationTime(launchMs / 1000.0);
        ++runs;
        if (!gone) {
            state.SkipWithError("the login did not close the login window");
            break;
        }
    }
    const int n = std::max(runs, 1);
    state.counters["login_ms"] = loginMs / n;
    state.counters["peak_login_window_MB"] = peakAtLogin / n;
    state.counters["peak_after_login_MB"] = peakAfter / n;
    state.counters["bare_ms"] = bareMs / n;
    state.counters["bare_worst_ms"] = bareWorst;
    state.counters["worst_ms"] = oursWorst;
    state.counters["ratio_bare"] = oursTotal / std::max(bareMs, 1e-9);
    state.counters["empty_ms"] = emptyMs / n;
    state.counters["ratio_empty"] = oursTotal / std::max(emptyMs, 1e-9);
    state.counters["drawn_ms"] = oursDrawn / n;
    state.counters["bare_drawn_ms"] = bareDrawn / n;
    state.counters["empty_drawn_ms"] = emptyDrawn / n;
    state.counters["ratio_bare_drawn"] = oursDrawn / std::max(bareDrawn, 1e-9);
    state.counters["ratio_empty_drawn"] = oursDrawn / std::max(emptyDrawn, 1e-9);
}

}  // namespace

BENCHMARK(BM_Startup_OpenDatabase)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Startup_ExpireCards)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Startup_All)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Startup_LaunchToLogin)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
