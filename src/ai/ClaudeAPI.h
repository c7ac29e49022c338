#pragma once
// The Claude Messages API with the user's own key: one screenshot and one prompt in one request,
// the reply turned into one text. The network runs on the thread that made this object (the
// main thread) and never blocks it; `explain` blocks only the worker that calls it. The key is
// read from the keychain on that worker, and key, headers and body are never logged.
#include "ai/KeyPromptModel.h"
#include "island/services/AiServices.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace base {
class Defaults;
class Scheduler;
} // namespace base

class KeyDialog;

class ClaudeAPI final : public QObject, public services::ClaudeAPI {
public:
    struct Deps {
        base::Scheduler& scheduler;
        base::Defaults& defaults;
        // Where "/v1/messages" lives: https, or http only on 127.0.0.1 or ::1.
        std::string base;
        // The vendor's key console, named in the key dialog.
        std::string console;
        // A short notice to the user (title, detail).
        std::function<void(const std::string&, const std::string&)> say;
    };
    explicit ClaudeAPI(Deps deps, QObject* parent = nullptr);
    ~ClaudeAPI() override;

    static constexpr const char* model = "claude-sonnet-5-5";
    static constexpr const char* noKey = "Add your Claude API key from the menu bar first.";
    static constexpr const char* unreadable = "Couldn't read the picture.";
    static constexpr const char* noAnswer = "Claude didn't answer. Check your connection.";
    static constexpr const char* refused =
        "That Claude API key was refused. Paste it again from the menu bar.";
    static constexpr const char* couldNot = "Claude couldn't answer: ";

    // The app's addresses; a setting of ours, not the user's.
    static constexpr const char* apiHost = "https://api.anthropic.com";
    static constexpr const char* keyConsole = "https://console.anthropic.com/settings/keys";

    static constexpr std::size_t pictureCap = 20u << 20;
    static constexpr std::size_t replyCap = 1u << 20;
    static constexpr double transferTimeout = 60;
    static constexpr double deadline = 65;

    // Blocks its worker until the reply or the deadline; never call it on the object's thread.
    std::string explain(const std::string& image, const std::string& prompt);
    void keyPrompt() override;

    // The request body for a PNG's bytes and a prompt.
    static std::string body(const std::string& png, const std::string& prompt);
    // One reply (body and HTTP status, 0 without one) to an answer or a sentence.
    static std::string readReply(const std::string& body, int status);
    // Whether a base address may carry the key.
    static bool allowedBase(const std::string& base);

private:
    struct Exchange;
    void send(const std::shared_ptr<Exchange>& exchange);

    Deps deps_;
    // Requests whose workers still wait: ended at once when this object goes, so no worker
    // waits out the deadline for a network that is gone.
    std::mutex pendingLock_;
    std::vector<std::weak_ptr<Exchange>> pending_;
    bool closing_ = false;
    QNetworkAccessManager manager_;
    KeyPromptModel keys_;
    QPointer<KeyDialog> dialog_;
};
