#pragma once
// The AI chat shortcuts: the last conversation seen per service in the front browser, the
// services to offer, opening one with a prompt filled in (or on the clipboard when the prompt
// cannot go into the address), the hot key's question which service should get the page in front
// or the selected text, and drops onto a service. Only http and https addresses are ever opened.
// Main thread only.
#include "ai/AgentRules.h"
#include "ai/DropBox.h"
#include "base/Defaults.h"
#include "base/Scheduler.h"
#include "island/services/AiServices.h"
#include "island/services/AutomationServices.h"

#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class Hub;

class Agents final : public QObject, public services::Agents {
    Q_OBJECT
    Q_PROPERTY(QVariantMap last READ lastValue NOTIFY lastChanged)
    Q_PROPERTY(QVariantList shown READ shownValue NOTIFY lastChanged)

public:
    static constexpr double copyWait = 0.3;  // from the copy chord to reading what it copied
    static constexpr double pickSeconds = 8; // the choice alert
    static constexpr double handSeconds = 5; // the files-ready message

    struct Deps {
        Hub& hub;
        base::Scheduler& scheduler;
        base::Defaults& defaults;
        std::function<std::string()> frontBundleID;
        services::Browsers& browsers;
        // Brings the browser's first tab whose address begins with the text to the front; false
        // when there is no such tab (or the browser is not running).
        std::function<void(const std::string& browser, const std::string& url,
                           std::function<void(bool)> done)>
            focusTab;
        services::Keys& keys;
        std::function<bool()> trusted; // key chords can be sent
        // The desktop app with this bundle-style id is installed.
        std::function<bool(const std::string&)> appInstalled;
        // Starts the app (a service's or a browser) with the addresses; false when it is not
        // installed or would not start.
        std::function<bool(const std::string&, const std::vector<std::string>&)> launch;
        // The desktop's default handler for an address.
        std::function<void(const std::string&)> openUrl;
    };
    explicit Agents(Deps deps, QObject* parent = nullptr);
    ~Agents() override;

    static Agents* shared(); // the app's instance once made (none in tests that make their own)

    const AgentRules::LastChats& last() const { return last_; }
    bool sampling() const { return sampling_; }
    base::WallTime lastSample() const { return lastSample_; }
    std::vector<const Agent*> shownAgents() const;

    QVariantMap lastValue() const;
    QVariantList shownValue() const;

    // services::Agents
    void sample(bool force) override;
    void askAboutFront() override;
    std::vector<services::ShownAgent> shown() const override;
    void resume(const std::string& agentId) override;
    void ask(const std::string& agentId, const std::string& prompt) override;
    bool dropped(const std::vector<services::DropItem>& items, const std::string& agentId) override;

    void resume(const Agent& agent);
    void ask(const Agent& agent, const std::string& prompt);
    bool dropped(const std::vector<services::DropItem>& items, const Agent& agent);
    // Opens an http or https address in that browser when it is one the app knows and it
    // starts, else in the default browser; any other address opens nothing.
    void open(const std::string& url, const std::optional<std::string>& browser);
    // Starts loading each item into the box, entering the group for each load started.
    static void load(const std::vector<services::DropItem>& items, DropBox& box, DropGroup& group);
    // Puts the files on the clipboard and brings the service forward.
    void hand(const Agent& agent, const std::vector<std::string>& files);

signals:
    void lastChanged();

private:
    void fromSelection();
    void pick(const std::string& prompt, const std::string& what);
    void handOff(const DropBox& box, const Agent& agent);
    bool installed(const Agent& agent) const { return agent.installed(d_.appInstalled); }

    Deps d_;
    AgentRules::LastChats last_;
    bool sampling_ = false;
    base::WallTime lastSample_{}; // the distant past
};
