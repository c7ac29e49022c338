/*
 * Tracks command-line jobs from the report URLs passed to handle(). A start adds a job to
 * running_, an end moves it to done_ and raises an alert, and a notification raises an alert and
 * goes straight to done_. running_ is kept in order of start and done_ newest first, both bounded,
 * and a signal follows each change. live() derives the timer text from running_ on demand. The
 * static helpers map terminal names to app identifiers and build the shell line that installs the
 * companion.
 */
#include "capture/Watch.h"

#include "base/Text.h"
#include "capture/JobRoute.h"
#include "island/Hub.h"
#include "platform/Sounds.h"
#include "shell/Fmt.h"
#include "shell/style/Look.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QUuid>
#include <array>
#include <charconv>
#include <pwd.h>
#include <unistd.h>

namespace {

// Outside text shown as one line (or, for bodies, lines): controls become spaces, invalid
// bytes are replaced, and the length is cut at a character boundary.
std::string plain(const std::string& text, std::size_t limit, bool keepLines) {
    // Bytes are repaired before decoding, and the cut comes last so that the limit applies to the
    // text as shown.
    std::u32string chars = base::text::toUtf32(base::text::sanitizeUtf8(text));
    for (char32_t& c : chars) {
        // The ASCII controls, DEL and the C1 range U+0080 to U+009F.
        const bool control = c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0);
        if (control && !(keepLines && c == U'\n')) c = U' ';
    }
    return base::text::graphemePrefix(base::text::fromUtf32(chars), limit);
}

// A missing field gives nullopt, which lets the callers' value_or defaults apply; a field found
// empty stays an empty string.
std::optional<std::string> field(const jobroute::Report& r, const char* name, std::size_t limit,
                                 bool keepLines = false) {
    if (const std::string* v = r.find(name)) return plain(*v, limit, keepLines);
    return std::nullopt;
}

// A decimal integer with an optional sign and nothing else; anything else (or out of range) is 0.
int exitCode(const std::string* text) {
    // An end report without a code therefore counts as success.
    if (text == nullptr) return 0;
    std::string_view s = *text;
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty() || s.front() == '+') return 0;
    int value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size()) return 0;
    return value;
}

double secondsBetween(base::WallTime from, base::WallTime to) {
    return std::chrono::duration<double>(to - from).count();
}

} // namespace

Watch::Watch(Deps deps, QObject* parent) : QObject(parent), deps_(std::move(deps)) {}

// Deps.newId takes precedence when set, which makes the ids predictable for a caller that needs
// that.
std::string Watch::freshId() const {
    if (deps_.newId) return deps_.newId();
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString();
}

void Watch::handle(const std::string& url) {
    const jobroute::Report report = jobroute::read(url);
    const base::WallTime now = deps_.clock.now();
    if (report.route == "task/start") {
        // Start and end pass their id through the same cleaning and limit, so a long id still
        // matches after being cut.
        const auto sent = field(report, "id", nameLimit);
        const std::string id = sent ? *sent : freshId();
        // A repeated start replaces the earlier job. This keeps ids unique in running_ and puts
        // the latest start at the back, where live() looks.
        std::erase_if(running_, [&](const Job& j) { return j.id == id; });
        running_.push_back(Job{id, field(report, "name", nameLimit).value_or("Command"), now,
                               field(report, "app", nameLimit), std::nullopt, std::nullopt});
        // One job is added per report, so dropping one from the front is enough to hold the limit.
        if (running_.size() > runningLimit) running_.erase(running_.begin());
        emit runningChanged();
        deps_.hub.feel(Mood::happy, 0.8);
        return;
    }
    if (report.route == "task/end") {
        const auto id = field(report, "id", nameLimit);
        // Without an id there is no telling which job ended, so the report is ignored.
        if (!id) return;
        // Used when no start is on record, for example after it was dropped at the limit. Start
        // and end are then the same moment and the alert shows no elapsed time.
        Job job{*id,          field(report, "name", nameLimit).value_or("Command"),
                now,          field(report, "app", nameLimit),
                std::nullopt, std::nullopt};
        if (const auto it =
                std::find_if(running_.begin(), running_.end(), [&](const Job& j) { return j.id == *id; });
            it != running_.end()) {
            // The stored job wins, with its start time, name and app; those sent with the end are
            // not used. It is copied before the erase, which invalidates the iterator.
            job = *it;
            std::erase_if(running_, [&](const Job& j) { return j.id == *id; });
            emit runningChanged();
        }
        job.ended = now;
        job.code = exitCode(report.find("code"));
        // pushDone takes its own copy, so job is still whole for the alert.
        pushDone(job);
        finished(job);
        return;
    }
    if (report.route == "notify") {
        const std::string* kind = report.find("kind");
        const std::string symbol = kind != nullptr && *kind == "claude" ? "sparkle" : "bell.fill";
        const std::string title = field(report, "title", nameLimit).value_or("Done");
        const auto app = field(report, "app", nameLimit);
        // A name the sound table does not know plays nothing.
        std::optional<std::string> sound = "Glass";
        // Only an absent sound keeps the default; an unknown name clears it.
        if (const std::string* s = report.find("sound"))
            sound = platform::soundThemeId(*s) ? std::optional<std::string>(*s) : std::nullopt;
        deps_.hub.feel(Mood::happy);
        deps_.hub.show(IslandAlert(symbol, deps_.hub.accent(), title,
                                   field(report, "body", bodyLimit, true).value_or(""), jumpAction(app), 7,
                                   std::nullopt, std::nullopt, std::nullopt, sound));
        // Logged like a job that started and ended now with code 0, so notifications share the
        // list of finished jobs.
        pushDone(Job{freshId(), title, now, app, now, 0});
    }
}

void Watch::pushDone(Job job) {
    done_.insert(done_.begin(), std::move(job));
    // Newest entries are at the front, so shrinking drops the oldest.
    if (done_.size() > doneLimit) done_.resize(doneLimit);
    emit doneChanged();
}

void Watch::finished(const Job& job) {
    const double elapsed = secondsBetween(job.started, job.ended.value_or(deps_.clock.now()));
    // Any code but 0 is a failure, negative ones included; no code at all counts as success.
    const bool ok = !job.code || *job.code == 0;
    deps_.hub.feel(ok ? Mood::happy : Mood::surprised, 3);
    std::string detail = Fmt::clock(elapsed);
    if (!ok) detail += " · exit " + std::to_string(*job.code);
    deps_.hub.show(IslandAlert(ok ? "checkmark.circle.fill" : "xmark.octagon.fill",
                               ok ? Look::green() : Look::red(), job.name + (ok ? " finished" : " failed"),
                               detail, jumpAction(job.app), 8, std::nullopt, std::nullopt, std::nullopt,
                               std::string(ok ? "Glass" : "Basso")));
}

// Gives no button when the app cannot be identified.
std::vector<AlertAction> Watch::jumpAction(const std::optional<std::string>& app) {
    const auto id = bundle(app);
    if (!id) return {};
    // The handler holds this object and its own copy of the identifier, so the Watch must outlive
    // any alert that can still run it. The alert is dismissed even when no activate function is
    // set.
    return {AlertAction("Jump back", true, [this, id = *id] {
        if (deps_.activate) deps_.activate(id);
        deps_.hub.dismissAlert();
    })};
}

std::optional<LiveItem> Watch::live() const {
    if (running_.empty()) return std::nullopt;
    std::string text = Fmt::clock(secondsBetween(running_.back().started, deps_.clock.now()));
    // Only the latest start is timed; with three jobs running the text ends in " +2" for the
    // others.
    if (running_.size() > 1) text += " +" + std::to_string(running_.size() - 1);
    return LiveItem("watch", "terminal.fill", deps_.hub.accent(), text, "", std::nullopt, true,
                    LivePriority::watch);
}

std::optional<std::string> Watch::bundle(const std::optional<std::string>& termProgram) {
    struct Row {
        std::array<const char*, 2> names;
        const char* id;
    };
    static constexpr Row table[] = {
        {{"apple_terminal", "terminal"}, "com.apple.Terminal"},
        {{"iterm.app", "iterm"}, "com.googlecode.iterm2"},
        {{"vscode", nullptr}, "com.microsoft.VSCode"},
        {{"ghostty", nullptr}, "com.mitchellh.ghostty"},
        {{"wezterm", nullptr}, "com.github.wez.wezterm"},
        {{"warpterminal", "warp"}, "dev.warp.Warp-Stable"},
        {{"cursor", nullptr}, "com.todesktop.230313mzl4w4u92"},
        {{"zed", nullptr}, "dev.zed.Zed"},
    };
    const std::string sent = termProgram.value_or("");
    const std::string lowered = base::text::lower(sent);
    // The table is searched before the dot test, since "iTerm.app" has a dot but is a program
    // name, not an identifier. Unused name slots are null and must be skipped.
    for (const Row& row : table)
        for (const char* name : row.names)
            if (name != nullptr && lowered == name) return std::string(row.id);
    // Returned as sent, not lower-cased.
    if (sent.find('.') != std::string::npos) return sent;
    return std::nullopt;
}

std::string Watch::startupFile(const std::string& loginShell) {
    const auto slash = loginShell.find_last_of('/');
    // "/usr/bin/zsh" gives "zsh"; a path without a slash is taken whole, and an empty one ends at
    // "~/.profile".
    const std::string name = slash == std::string::npos ? loginShell : loginShell.substr(slash + 1);
    if (name == "bash") return "~/.bashrc";
    if (name == "zsh") return "~/.zshrc";
    return "~/.profile";
}

std::string Watch::installLine(const std::string& companionPath, const std::string& startupFile) {
    // Single quotes hold everything literally except a quote itself, which closes, is escaped
    // and reopens.
    std::string quoted;
    // A folder named it's comes out as 'it'\''s' in the finished line.
    for (const char c : companionPath) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    // startupFile stays unquoted so that the shell expands its "~". The export text is in single
    // quotes, so $HOME and $PATH are written literally and expand when the start-up file runs.
    return "mkdir -p ~/.local/bin && ln -sf '" + quoted +
           "' ~/.local/bin/tulo && echo 'export PATH=\"$HOME/.local/bin:$PATH\"' >> " + startupFile;
}

std::string Watch::installLine() {
    // The bare name remains when there is no application object, which applicationDirPath needs,
    // or no companion beside the app.
    std::string path = "tulo";
    if (QCoreApplication::instance() != nullptr) {
        const QFileInfo companion(QCoreApplication::applicationDirPath() + QStringLiteral("/resources/tulo"));
        if (companion.exists()) path = companion.absoluteFilePath().toStdString();
    }
    std::string shell;
    // The shell comes from the user database, not from $SHELL. With no entry it stays empty, which
    // selects "~/.profile".
    if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_shell != nullptr)
        shell = pw->pw_shell;
    return installLine(path, startupFile(shell));
}
