// tulo: tells the running Tulo app about a command the user runs in a terminal, or shows a
// notification in its island.
//   tulo run <command> [args...]   runs the command (no shell), reporting its start and end
//   tulo notify [--title T] [--body B] [--kind K] [--sound S]
// Reports go to the app over the session bus; when no app answers the command simply runs.
// The exit status is the command's (128 + the signal that ended it).
#include <QByteArray>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>
#include <QUuid>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr int callTimeoutMs = 500;

using Items = std::vector<std::pair<const char*, QByteArray>>;

QByteArray address(const char* route, const Items& items) {
    QByteArray url = QByteArray("tulo://") + route;
    char sep = '?';
    for (const auto& [name, value] : items) {
        url += sep;
        url += name;
        url += '=';
        url += value.toPercentEncoding();
        sep = '&';
    }
    return url;
}

// One report; a missing bus or app costs no more than the time-out.
void send(QDBusConnection& bus, const char* route, const Items& items) {
    if (!bus.isConnected()) return;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("com.dorvent.tulo"), QStringLiteral("/com/dorvent/tulo"),
        QStringLiteral("com.dorvent.tulo.App"), QStringLiteral("Open"));
    call.setAutoStartService(false);
    call << QString::fromUtf8(address(route, items));
    bus.call(call, QDBus::Block, callTimeoutMs);
}

// The terminal's name as its program sets it, else the identifier of a terminal known only by
// its own variables.
std::optional<QByteArray> terminal() {
    if (const char* p = std::getenv("TERM_PROGRAM"); p != nullptr && *p != '\0') return QByteArray(p);
    if (std::getenv("GNOME_TERMINAL_SCREEN") != nullptr) return QByteArray("org.gnome.Terminal");
    if (std::getenv("KONSOLE_VERSION") != nullptr) return QByteArray("org.kde.konsole");
    return std::nullopt;
}

int usage() {
    std::fputs("usage: tulo run <command> [args...]\n"
               "       tulo notify [--title T] [--body B] [--kind K] [--sound S]\n",
               stderr);
    return 2;
}

int run(QDBusConnection& bus, char** argv, int argc) {
    QByteArray name;
    for (int i = 0; i < argc; ++i) {
        if (i > 0) name += ' ';
        name += argv[i];
    }
    const QByteArray id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toLatin1();
    const auto app = terminal();
    Items start{{"id", id}, {"name", name}};
    if (app) start.emplace_back("app", *app);
    send(bus, "task/start", start);

    // Like a shell's foreground job: the terminal's interrupt reaches the command, and this
    // process lives on to report how it ended.
    struct sigaction ignore {
    }, oldInt{}, oldQuit{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGINT, &ignore, &oldInt);
    ::sigaction(SIGQUIT, &ignore, &oldQuit);
    int status = 0;
    const pid_t child = ::fork();
    if (child == 0) {
        ::sigaction(SIGINT, &oldInt, nullptr);
        ::sigaction(SIGQUIT, &oldQuit, nullptr);
        ::execvp(argv[0], argv);
        const int err = errno;
        std::fprintf(stderr, "tulo: %s: %s\n", argv[0], std::strerror(err));
        ::_exit(err == ENOENT ? 127 : 126);
    }
    if (child < 0) {
        std::fprintf(stderr, "tulo: cannot start %s: %s\n", argv[0], std::strerror(errno));
        status = 126;
    } else {
        int raw = 0;
        while (::waitpid(child, &raw, 0) < 0 && errno == EINTR) {
        }
        status = WIFSIGNALED(raw) ? 128 + WTERMSIG(raw) : WEXITSTATUS(raw);
    }
    ::sigaction(SIGINT, &oldInt, nullptr);
    ::sigaction(SIGQUIT, &oldQuit, nullptr);

    Items end{{"id", id}, {"code", QByteArray::number(status)}, {"name", name}};
    if (app) end.emplace_back("app", *app);
    send(bus, "task/end", end);
    return status;
}

int notify(QDBusConnection& bus, char** argv, int argc) {
    Items items;
    for (int i = 0; i < argc; i += 2) {
        const std::string flag = argv[i];
        if (i + 1 >= argc) return usage();
        const char* key = flag == "--title"   ? "title"
                          : flag == "--body"  ? "body"
                          : flag == "--kind"  ? "kind"
                          : flag == "--sound" ? "sound"
                                              : nullptr;
        if (key == nullptr) return usage();
        items.emplace_back(key, QByteArray(argv[i + 1]));
    }
    if (const auto app = terminal()) items.emplace_back("app", *app);
    send(bus, "notify", items);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const std::string verb = argv[1];
    if (verb == "run" && argc < 3) return usage();
    if (verb != "run" && verb != "notify") return usage();
    // Qt sees the program name only: the command's own arguments are none of its business.
    int qtArgc = 1;
    QCoreApplication app(qtArgc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (verb == "run") return run(bus, argv + 2, argc - 2);
    return notify(bus, argv + 2, argc - 2);
}
