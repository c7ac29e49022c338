/*
 * Finds out who opens the program's links and, where needed, writes a desktop entry and makes it
 * the default. `ensure` asks xdg-mime for the current handler and goes on to `install` only when
 * that answer does not lead to a program that can be run; `claim` skips the question and
 * overwrites the entry. Both end in `makeDefault`, and a failure on the way is logged and still
 * calls `done`. The tools answer later through callbacks, and the one in `ensure` uses `this`, so
 * the object must stay alive and in place until `done` has run.
 */
#include "app/LinkHandler.h"

#include "app/LoginItem.h"
#include "base/AtomicFile.h"
#include "base/Log.h"
#include "platform/AppIdentity.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <cstdlib>
#include <unistd.h>

namespace {

// Undoes a desktop entry's string escapes (\s \n \t \r \\).
std::string unescape(std::string_view v) {
    // `a\sb` becomes `a b`. Before any other character the backslash is dropped and the character
    // kept, which also turns `\\` into one backslash; a lone backslash at the end stays.
    std::string out;
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (v[i] != '\\' || i + 1 == v.size()) {
            out += v[i];
            continue;
        }
        const char c = v[++i];
        out += c == 's' ? ' ' : c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
    }
    return out;
}

std::string trim(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.pop_back();
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.erase(0, 1);
    return s;
}

} // namespace

LinkHandler::LinkHandler(Deps deps) : d_(std::move(deps)) {}

LinkHandler LinkHandler::forThisProgram(QObject* context, std::string program) {
    Deps d;
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    // A relative XDG_DATA_HOME is ignored just like an unset one, and the folder under HOME is
    // used.
    d.dataHome = dataHome != nullptr && dataHome[0] == '/'
                     ? std::string(dataHome)
                     : std::string(home != nullptr ? home : "") + "/.local/share";
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    const std::string list = dirs != nullptr && dirs[0] != 0 ? dirs : "/usr/local/share:/usr/share";
    // Splits at colons and keeps absolute folders only: `/a::b:/c` gives `/a` and `/c`. The bound
    // is `<=`, so `start` may equal the size; `end > start` is then false and `list[start]` is not
    // read.
    for (std::size_t start = 0; start <= list.size();) {
        std::size_t end = list.find(':', start);
        if (end == std::string::npos) end = list.size();
        if (end > start && list[start] == '/') d.dataDirs.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    d.program = !program.empty()
                    ? std::move(program)
                    : QFileInfo(QCoreApplication::applicationFilePath()).absoluteFilePath().toStdString();
    d.run = [context](const std::vector<std::string>& argv,
                      std::function<void(int, const std::string&)> done) {
        auto* process = new QProcess(context);
        QStringList args;
        for (std::size_t i = 1; i < argv.size(); ++i)
            args << QString::fromStdString(argv[i]);
        QObject::connect(process, &QProcess::finished, context,
                         [process, done](int code, QProcess::ExitStatus status) {
                             process->deleteLater();
                             // A crash is reported as -1, so callers need only compare the code
                             // with 0.
                             done(status == QProcess::NormalExit ? code : -1,
                                  QString::fromUtf8(process->readAllStandardOutput()).toStdString());
                         });
        QObject::connect(process, &QProcess::errorOccurred, context,
                         [process, done](QProcess::ProcessError e) {
                             // A process that failed to start emits no `finished`, so it is
                             // answered here. Other errors are left alone: a crash, for one, also
                             // emits `finished`, and handling both would call `done` twice.
                             if (e != QProcess::FailedToStart) return;
                             process->deleteLater();
                             done(-1, {});
                         });
        process->start(QString::fromStdString(argv[0]), args);
    };
    return LinkHandler(std::move(d));
}

std::optional<std::string> LinkHandler::entryText(const std::string& program) {
    const std::optional<std::string> exec = desktopEntry::execArgument(program);
    // `execArgument` quotes the path and doubles its "%", so the `%u` added below stays the line's
    // only field code.
    if (!exec) return std::nullopt;
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Tulo\n"
           "Exec=" +
           *exec +
           " %u\n"
           "MimeType=x-scheme-handler/tulo;\n"
           "NoDisplay=true\n";
}

std::optional<std::string> LinkHandler::visibleEntryText(const std::string& program,
                                                         const std::string& icon) {
    const std::optional<std::string> exec = desktopEntry::execArgument(program);
    if (!exec) return std::nullopt;
    std::string iconValue;
    for (const char ch : icon) {
        // The entry is read line by line, so a control character in the icon path refuses the
        // whole entry. A backslash is doubled because readers undo string escapes: `a\b` is
        // written as `a\\b`.
        if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f) return std::nullopt;
        iconValue += ch == '\\' ? std::string("\\\\") : std::string(1, ch);
    }
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Tulo\n"
           "Exec=" +
           *exec +
           " %u\n"
           "Icon=" +
           iconValue +
           "\n"
           "MimeType=x-scheme-handler/tulo;\n"
           "Categories=Utility;\n"
           "StartupNotify=false\n";
}

std::optional<std::string> LinkHandler::programOf(const std::string& entryFile) {
    const std::optional<std::string> text = base::readFile(entryFile, 1 << 20);
    if (!text) return std::nullopt;
    bool mainGroup = false;
    std::size_t start = 0;
    while (start < text->size()) {
        std::size_t end = text->find('\n', start);
        if (end == std::string::npos) end = text->size();
        const std::string line = trim(text->substr(start, end - start));
        start = end + 1;
        if (!line.empty() && line.front() == '[') {
            // Each group header sets this anew, so an Exec line in a later group, such as one for
            // an extra menu action, is not taken for the main one.
            mainGroup = line == "[Desktop Entry]";
            continue;
        }
        if (!mainGroup) continue;
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos || trim(line.substr(0, eq)) != "Exec") continue;
        // Two layers come off in the reverse order of `execArgument`: first the file's string
        // escapes, then the quoting of the Exec line. The first Exec of the main group decides; if
        // it cannot be parsed the search ends with no program.
        const auto args = platform::parseExec(unescape(trim(line.substr(eq + 1))));
        if (!args || args->empty()) return std::nullopt;
        return args->front();
    }
    return std::nullopt;
}

// A bare command name counts as not working, so `ensure` goes on to `install` for a handler whose
// Exec has no absolute path.
bool LinkHandler::works(const std::optional<std::string>& program) {
    // Only an absolute path can be checked without guessing the desktop's search path.
    return program && !program->empty() && program->front() == '/' && ::access(program->c_str(), X_OK) == 0;
}

std::optional<std::string> LinkHandler::find(const std::string& desktopId) const {
    // The id is joined to a folder below, so one with a slash is refused; it has to be a plain
    // file name.
    if (desktopId.empty() || desktopId.find('/') != std::string::npos) return std::nullopt;
    // The user's folder comes first, so an entry there hides one of the same name in the system
    // folders.
    std::vector<std::string> dirs{d_.dataHome};
    dirs.insert(dirs.end(), d_.dataDirs.begin(), d_.dataDirs.end());
    for (const std::string& dir : dirs) {
        const std::string path = dir + "/applications/" + desktopId;
        if (::access(path.c_str(), R_OK) == 0) return path;
    }
    return std::nullopt;
}

void LinkHandler::ensure(std::function<void()> done) {
    // Without a tool runner there is nothing to ask, yet `done` still has to run. It is empty by
    // default, hence the test before each call.
    if (!d_.run) {
        if (done) done();
        return;
    }
    d_.run({"xdg-mime", "query", "default", mimeType}, [this, done](int code, const std::string& out) {
        // A failed query and an empty answer both leave `id` empty and so lead to `install`.
        const std::string id = code == 0 ? trim(out) : std::string();
        if (!id.empty()) {
            const std::optional<std::string> file = find(id);
            // The entry alone is not enough: its program may have been removed since, and then
            // `install` takes over.
            if (file && works(programOf(*file))) {
                if (done) done();
                return;
            }
        }
        install(done);
    });
}

void LinkHandler::install(std::function<void()> done) {
    // The file has a fixed name, so copies of the program in different folders share this one
    // entry.
    const std::string file = d_.dataHome + "/applications/" + entryName;
    // Another copy's entry that still works is kept, and made the handler as it is.
    if (!works(programOf(file))) {
        const std::optional<std::string> text = entryText(d_.program);
        if (!text || !base::writeAtomically(file, *text, true, 0644)) {
            base::log("could not write the link handler's desktop entry");
            if (done) done();
            return;
        }
    }
    makeDefault(std::move(done));
}

void LinkHandler::claim(const std::string& icon, std::function<void()> done) {
    // Unlike `install`, there is no look at the existing entry first, so even a working one is
    // replaced.
    const std::optional<std::string> text = visibleEntryText(d_.program, icon);
    if (!text || !base::writeAtomically(d_.dataHome + "/applications/" + entryName, *text, true, 0644)) {
        base::log("could not write the desktop entry");
        if (done) done();
        return;
    }
    makeDefault(std::move(done));
}

void LinkHandler::makeDefault(std::function<void()> done) {
    if (!d_.run) {
        if (done) done();
        return;
    }
    d_.run({"xdg-mime", "default", entryName, mimeType}, [done](int code, const std::string&) {
        // A failure here is only logged. `done` gets no result, so the caller cannot tell from it
        // whether the default was set.
        if (code != 0) base::log("xdg-mime could not make Tulo the handler of tulo:// links");
        if (done) done();
    });
}
