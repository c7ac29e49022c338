/*
 * Chooses which back-end explains a screenshot, puts the question to it and turns what comes back
 * into one text for the user. The stored choice and what is installed decide the Brain, which
 * answer then takes together with a Host. For the two command-line tools the path runs from a
 * private folder with a copy of the picture, through a prompt and a timed shell run, to the final
 * wording in tidy. With a key, the same prompt tail goes to the Host's callback instead.
 */
#include "ai/Brain.h"

#include "base/Defaults.h"
#include "base/Paths.h"
#include "base/RegularFile.h"
#include "base/Text.h"

#include <QUuid>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

const char* const Brain::instructions = "You explain what is on someone's Mac screen. In two to four short "
                                        "sentences, in plain words, say what it is "
                                        "and what it means for them. If it is an error, give the likely "
                                        "cause and the fix. If it is code, jargon, a "
                                        "chart or a setting, explain it simply. Don't invent what you can't "
                                        "see. No headings, no lists, no preamble, "
                                        "no markdown.";

namespace {

using base::text::Space;

// The screenshot a tool is shown; pictures larger than this are not copied.
constexpr std::size_t pictureCap = 20u << 20;
// The Codex answer file is read up to this size.
constexpr std::size_t answerFileCap = 1u << 20;

std::string trimmed(const std::string& s) {
    return base::text::trim(s, Space::whitespaceAndNewlines);
}

// stat follows links, so a symlink to a tool counts. The regular-file test is needed because
// folders usually carry the execute bit too.
bool isExecutableFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// Measures the part to drop: with 3200 graphemes and a limit of 3000, the first 200 are taken as a
// prefix, and its byte length is where the result starts. Counting graphemes keeps the cut out of
// the middle of a character.
std::string lastGraphemes(const std::string& s, std::size_t limit) {
    const std::size_t count = base::text::graphemeCount(s);
    if (count <= limit) return s;
    return s.substr(base::text::graphemePrefix(s, count - limit).size());
}

std::string newUuid() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString();
}

// A 0700 folder of its own for one tool run, holding a 0600 copy of the screenshot: the tools
// read instruction and settings files from their working folder, and the screenshot's own
// folder (Downloads, say) may hold files that would configure them. Removed when the run ends.
class RunFolder {
public:
    explicit RunFolder(const std::string& tempDir) {
        if (tempDir.empty()) return;
        std::string pattern = tempDir + "/tulo-run-XXXXXX";
        // mkdtemp fills in the X's within pattern itself, so the name is real only after success.
        // On failure path_ stays empty, which copyPicture and the destructor take as no folder.
        if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~RunFolder() {
        if (path_.empty()) return;
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;

    const std::string& path() const { return path_; }

    // The copy's path, or empty when the picture cannot be read or written.
    std::string copyPicture(const std::string& image) const {
        if (path_.empty()) return {};
        const auto read = base::RegularFile::read(image, pictureCap);
        if (read.status != base::RegularFile::Status::ok) return {};
        const std::string copy = path_ + "/screenshot.png";
        const int fd = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) return {};
        std::size_t done = 0;
        // One write may take fewer bytes than offered, so done marks where the next starts. An
        // interrupted call is repeated; another error ends the loop early, and the result is then
        // an empty path instead of a truncated picture.
        while (done < read.bytes.size()) {
            const ssize_t wrote = ::write(fd, read.bytes.data() + done, read.bytes.size() - done);
            if (wrote < 0 && errno == EINTR) continue;
            if (wrote <= 0) break;
            done += static_cast<std::size_t>(wrote);
        }
        const bool ok = done == read.bytes.size() && ::close(fd) == 0;
        return ok ? copy : std::string();
    }

private:
    std::string path_;
};

std::string homeFolder() {
    const char* env = std::getenv("HOME");
    if (env != nullptr && env[0] == '/') return env;
    const passwd* pw = ::getpwuid(::getuid());
    return pw != nullptr && pw->pw_dir != nullptr ? pw->pw_dir : "/";
}

std::string userShell() {
    const passwd* pw = ::getpwuid(::getuid());
    return pw != nullptr && pw->pw_shell != nullptr ? pw->pw_shell : "";
}

std::optional<std::string> findOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    if (path == nullptr) return std::nullopt;
    std::string all = path;
    std::size_t start = 0;
    while (start <= all.size()) {
        // The last entry has no colon after it, so npos is cut down to the length. For "/a:/b" the
        // ends are 2 and 5; start then becomes 6, which stops the loop.
        const std::size_t end = std::min(all.find(':', start), all.size());
        const std::string folder = all.substr(start, end - start);
        if (!folder.empty() && folder[0] == '/' && isExecutableFile(folder + "/" + name))
            return folder + "/" + name;
        start = end + 1;
    }
    return std::nullopt;
}

} // namespace

std::string Brain::label() const {
    switch (kind_) {
    case Kind::claudeCode:
        return "Claude · on your plan";
    case Kind::codex:
        return "ChatGPT · on your plan";
    case Kind::claudeKey:
        return "Claude · your API key";
    case Kind::apple:
        return "Apple · on this Mac, free";
    }
    return {};
}

std::string Brain::thinking() const {
    switch (kind_) {
    case Kind::claudeCode:
    case Kind::claudeKey:
        return "Claude is looking…";
    case Kind::codex:
        return "ChatGPT is looking…";
    case Kind::apple:
        return "Thinking about it…";
    }
    return {};
}

Brain::Host
Brain::Host::system(base::Defaults& defaults,
                    std::function<std::string(const std::string&, const std::string&)> explainWithKey) {
    return Host{defaults, homeFolder(), loginShell(userShell()), base::paths::privateTempDir(),
                std::move(explainWithKey)};
}

std::vector<std::string> Brain::Host::searchFolders() const {
    return {home + "/.local/bin",      home + "/.claude/local", "/opt/homebrew/bin",  "/usr/local/bin",
            home + "/.npm-global/bin", home + "/.bun/bin",      home + "/.volta/bin", home + "/bin"};
}

// Judges the shell by the name after its last slash: an executable /usr/bin/zsh is kept, while
// /usr/bin/fish becomes /bin/sh. The scripts passed with -lc use POSIX syntax such as "$@", which
// a shell outside this list may not understand.
std::string Brain::loginShell(const std::string& shell) {
    static const char* const known[] = {"sh", "bash", "dash", "zsh", "ksh", "mksh"};
    const auto slash = shell.rfind('/');
    if (!shell.empty() && shell[0] == '/' && slash != std::string::npos && isExecutableFile(shell)) {
        const std::string base = shell.substr(slash + 1);
        for (const char* k : known)
            if (base == k) return shell;
    }
    return "/bin/sh";
}

// If the stored choice isn't available, the fixed order at the end decides: with "codex" stored,
// neither tool installed and a key present, the result is the key. A missing or unknown value goes
// straight to that order.
std::optional<Brain> Brain::resolve(const Host& host, bool appleReady, bool hasKey) {
    const std::string choice = host.defaults.text(prefKey).value_or("auto");
    if (choice == "claude") {
        if (auto path = find(host, "claude")) return claudeCode(*path);
    } else if (choice == "codex") {
        if (auto path = find(host, "codex")) return codex(*path);
    } else if (choice == "key") {
        if (hasKey) return claudeKey();
    } else if (choice == "apple") {
        if (appleReady) return apple();
    }
    if (auto path = find(host, "claude")) return claudeCode(*path);
    if (auto path = find(host, "codex")) return codex(*path);
    if (hasKey) return claudeKey();
    if (appleReady) return apple();
    return std::nullopt;
}

// Tries the known folders first, then asks the login shell, whose profile may add more folders to
// PATH. A code of -1 from that run moves the search to this process's own PATH.
std::optional<std::string> Brain::find(const Host& host, const std::string& name) {
    // The name goes into a shell script: only the two fixed tool names ever do.
    if (name != "claude" && name != "codex") return std::nullopt;
    for (const auto& folder : host.searchFolders()) {
        const std::string candidate = folder + "/" + name;
        if (isExecutableFile(candidate)) return candidate;
    }
    const auto result = Shell::run(host.shell, {"-lc", "command -v " + name}, std::nullopt, findTimeout);
    if (result.code == -1) return findOnPath(name);
    const std::string out = trimmed(result.out);
    // command -v can print an alias or a bare function name instead of a path; the leading slash
    // and the file test turn those away.
    if (!out.empty() && out[0] == '/' && isExecutableFile(out)) return out;
    return std::nullopt;
}

// Empty parts leave no heading behind: app "Notes" with nothing else gives "It's from Notes.", a
// blank line and "Question: Explain it." Screen text keeps its first 4000 graphemes but history
// its last 3000, so the newest turns survive.
std::string Brain::promptTail(const std::string& app, const std::string& seen, const std::string& history,
                              const std::string& question) {
    const std::string asked = question.empty() ? "Explain it." : question;
    std::string context = "It's from " + (app.empty() ? std::string("my Mac") : app) + ".";
    if (!seen.empty())
        context += " Text read from it, in case it helps:\n" + base::text::graphemePrefix(seen, 4000);
    const std::string soFar =
        history.empty() ? std::string() : "\n\nSo far:\n" + lastGraphemes(history, 3000);
    return context + soFar + "\n\nQuestion: " + asked;
}

std::string Brain::answer(const Host& host, const Brain& brain, const std::string& image,
                          const std::string& app, const std::string& seen, const std::string& history,
                          const std::string& question) {
    const std::string tail = promptTail(app, seen, history, question);
    switch (brain.kind_) {
    case Kind::apple:
        return {};
    case Kind::claudeKey:
        // Calling an empty std::function would throw, so a Host without a callback gets a sentence
        // directly.
        return host.explainWithKey ? host.explainWithKey(image, tail)
                                   : "Claude didn't answer. Check your connection.";
    case Kind::claudeCode: {
        // Must live until the tool has ended, since its destructor deletes the tool's working
        // folder and the picture.
        RunFolder folder(host.tempDir);
        const std::string picture = folder.copyPicture(image);
        // A made-up result with code -1 and no output leads tidy to its general "couldn't answer
        // that one" sentence, as for a failed run.
        if (picture.empty()) return tidy(Shell::Result{{}, {}, -1, false}, "Claude Code");
        const std::string prompt = std::string(instructions) + "\n\nLook at the screenshot at " + picture +
                                   " (use the Read tool). " + tail;
        // "$0" is the tool's path and "$@" the arguments after it, so quotes or dollar signs in
        // the prompt stay plain text to the shell. exec replaces the shell with the tool instead
        // of keeping it as a parent.
        const auto result =
            Shell::run(host.shell,
                       {"-lc", "exec \"$0\" \"$@\"", brain.path_, "-p", prompt, "--allowedTools", "Read",
                        "--output-format", "text", "--max-turns", "4"},
                       folder.path(), toolTimeout);
        return tidy(result, "Claude Code");
    }
    case Kind::codex: {
        RunFolder folder(host.tempDir);
        const std::string picture = folder.copyPicture(image);
        if (picture.empty()) return tidy(Shell::Result{{}, {}, -1, false}, "Codex");
        const std::string answerFile = folder.path() + "/tulo-codex-" + newUuid() + ".txt";
        const std::string prompt =
            std::string(instructions) + "\n\nThe attached image is part of my screen. " + tail;
        const auto result =
            Shell::run(host.shell,
                       {"-lc", "exec \"$0\" \"$@\"", brain.path_, "exec", "--skip-git-repo-check",
                        "--sandbox", "read-only", "-i", picture, "--output-last-message", answerFile, prompt},
                       folder.path(), toolTimeout);
        // The file comes before the exit code: a valid, non-blank message is returned even if the
        // tool reported failure. A missing, blank or non-UTF-8 file leaves the wording to tidy.
        const auto written = base::RegularFile::read(answerFile, answerFileCap);
        if (written.status == base::RegularFile::Status::ok && base::text::isValidUtf8(written.bytes)) {
            std::string text = trimmed(written.bytes);
            if (!text.empty()) return text;
        }
        return tidy(result, "Codex");
    }
    }
    return {};
}

// The order of the tests matters: output with code 0 wins even if it mentions a login, and a
// timeout is reported before the error text is searched.
std::string Brain::tidy(const Shell::Result& result, const std::string& who) {
    const std::string out = trimmed(result.out);
    if (result.code == 0 && !out.empty()) return out;
    if (result.timedOut) return who + " took too long. Try again, or hand it to your AI app below.";
    const std::string err = base::text::lower(result.err);
    const std::string lowOut = base::text::lower(out);
    // These are substring tests on lowercased text: "401 Unauthorized" contains "auth" and leads
    // to the sign-in sentence. Standard output is searched for "login" alone.
    if (err.find("login") != std::string::npos || err.find("auth") != std::string::npos ||
        err.find("api key") != std::string::npos || lowOut.find("login") != std::string::npos) {
        return who + " isn't signed in. Open Terminal, run " + (who == "Codex" ? "codex" : "claude") +
               " once and sign in, then try again.";
    }
    // Output of a failed run becomes the reason: "quota used up" gives "Codex couldn't answer that
    // one: quota used up." and then the advice.
    std::string sentence = who + " couldn't answer that one";
    if (!out.empty()) sentence += ": " + base::text::graphemePrefix(out, 160);
    return sentence + ". Try again, or hand it to your AI app below.";
}
