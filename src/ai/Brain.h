#pragma once
// The answer back-ends for a question about a screenshot: the user's Claude Code or Codex
// command-line tool (started through the login shell), the Claude Messages API with the user's
// key, or the on-device language model. `resolve`, `find` and `answer` block: workers only.
// Every failure comes back as a finished sentence; nothing throws.
#include "ai/Shell.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace base {
class Defaults;
}

class Brain {
public:
    enum class Kind { claudeCode, codex, claudeKey, apple };

    static Brain claudeCode(std::string path) { return Brain(Kind::claudeCode, std::move(path)); }
    static Brain codex(std::string path) { return Brain(Kind::codex, std::move(path)); }
    static Brain claudeKey() { return Brain(Kind::claudeKey, {}); }
    static Brain apple() { return Brain(Kind::apple, {}); }

    Kind kind() const { return kind_; }
    // The tool's executable; empty for the other cases.
    const std::string& path() const { return path_; }
    bool operator==(const Brain&) const = default;

    std::string label() const;
    std::string thinking() const;

    static constexpr const char* prefKey = "tulo.explainWith";
    static const char* const instructions;

    // What the back-ends read of the machine; the app uses `system`, tests inject their own.
    struct Host {
        base::Defaults& defaults;
        std::string home;
        // The login shell the tools start through (a known POSIX shell, else /bin/sh).
        std::string shell;
        // Where a per-run folder is made; the private temporary folder in the app.
        std::string tempDir;
        // The Claude Messages API: screenshot path and prompt to an answer or a sentence.
        std::function<std::string(const std::string& image, const std::string& prompt)> explainWithKey;

        static Host system(base::Defaults& defaults,
                           std::function<std::string(const std::string&, const std::string&)> explainWithKey);
        std::vector<std::string> searchFolders() const;
    };

    static std::optional<Brain> resolve(const Host& host, bool appleReady, bool hasKey);
    // Only "claude" and "codex" are looked for; the shell script is constant.
    static std::optional<std::string> find(const Host& host, const std::string& name);
    static std::string answer(const Host& host, const Brain& brain, const std::string& image,
                              const std::string& app, const std::string& seen, const std::string& history,
                              const std::string& question);
    static std::string tidy(const Shell::Result& result, const std::string& who);

    // The prompt's parts after the instructions: context, conversation so far and question.
    static std::string promptTail(const std::string& app, const std::string& seen, const std::string& history,
                                  const std::string& question);
    // The login shell for a user's shell entry: a known POSIX shell, else /bin/sh.
    static std::string loginShell(const std::string& userShell);

    static constexpr double findTimeout = 5;
    static constexpr double toolTimeout = 120;

private:
    Brain(Kind kind, std::string path) : kind_(kind), path_(std::move(path)) {}
    Kind kind_;
    std::string path_;
};
