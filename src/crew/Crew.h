#pragma once
// The user's side of crews: the daily work ledger and its numbers, the leaderboard name, the
// install's identity and token, the crews the user is in and their boards, and the operations
// the menu, the `tulo://crew` route and the focus timer call. All state lives on the main
// thread; the requests run on the wire's network manager and come back there.
//
// The token lives only in the keychain and in this object's memory; it is never logged or shown.
#include "base/Defaults.h"
#include "base/Scheduler.h"
#include "crew/CrewRules.h"
#include "crew/CrewWire.h"
#include "island/services/CompanionServices.h"
#include "shell/Prompt.h"

#include <QObject>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Hub;
namespace platform {
class IdleTime;
}

namespace crew {

class Crew final : public QObject, public services::Crew {
    Q_OBJECT
public:
    using Ask = std::function<bool(Prompt::Request, Prompt::Done)>;

    struct Deps {
        base::Scheduler& scheduler;
        base::Defaults& defaults;
        Hub& hub;
        platform::IdleTime& idle;
        services::Focus& focus;
        services::Buddy& buddy;
        services::Visits& visits;
        // The update feed's address, when there is one.
        std::function<std::optional<std::string>()> feed;
        // A base that replaces the feed's (a test's server, or the developer's): used only when
        // it is https or plain http to a loopback host.
        std::optional<std::string> apiOverride;
        Ask ask;
        std::function<void(const std::string&)> copy;
        std::string zone; // IANA id; empty means the system's
        int transferTimeoutMs = Wire::defaultTimeoutMs;
    };

    static constexpr const char* codesKey = "tulo.crew.codes";
    static constexpr const char* nameKey = "tulo.crew.name";
    static constexpr const char* idKey = "tulo.crew.id";
    static constexpr const char* focusAtKey = "tulo.crew.focusAt";
    static constexpr const char* focusMinKey = "tulo.crew.focusMin";
    // Crews left while the server could not be told; told again at each sync.
    static constexpr const char* leavingKey = "tulo.crew.leaving";
    static constexpr std::size_t nameLimit = 24;
    static constexpr double syncEvery = 600;

    explicit Crew(Deps deps, QObject* parent = nullptr);
    ~Crew() override;

    // services::Crew
    std::vector<std::string> codes() const override;
    std::vector<Board> boards() const override { return boards_; }
    // The title as the menu shows it: one line, cut to 40 characters.
    std::optional<std::string> boardTitle(const std::string& code) const override;
    std::optional<std::string> name() const override;
    std::string myID() const override;
    double workedToday() const override { return workedToday_; }
    std::function<void()> watch(std::function<void()> changed) override;
    void sync() override;
    void tick(base::WallTime now) override;
    void create() override;
    void rename() override;
    void join(const std::optional<std::string>& code) override;
    void copyInvite(const std::string& code) override;
    void leave(const std::string& code) override;
    void focusFinished(int minutes) override;

    bool busy() const { return busy_; }
    base::WallTime lastSync() const { return lastSync_; }
    // The web API's base without a trailing slash; none without an allowed site.
    std::optional<std::string> api() const;
    std::int64_t minutes(int daysAgo) const;
    std::int64_t weekMinutes() const;
    int streak() const;

private:
    void ensureName(std::function<void(bool)> then);
    void ask(const std::string& title, const std::string& detail, const std::string& placeholder,
             std::function<void(std::optional<std::string>)> then);
    void add(const std::string& code);
    void failed(const std::optional<Reply>& reply);
    // Hands the install's token to `then`, made and stored at first need.
    void withToken(std::function<void(const std::string&)> then);
    void tellLeaving(const std::string& base, const std::string& token);
    void setLeaving(const std::string& code, bool pending);
    void changed();
    QUrl endpoint(const std::string& base, const std::string& path) const;
    std::optional<std::int64_t> entry(const std::string& key) const;

    Deps d_;
    Wire wire_;
    std::vector<Board> boards_;
    double workedToday_ = 0;
    bool busy_ = false;
    base::WallTime lastSync_{};
    base::WallTime lastTry_{}; // paces the tick's syncs, also those that could not start
    std::uint64_t syncGeneration_ = 0;
    std::optional<std::string> token_;
    bool tokenStored_ = false;
    bool tokenAsked_ = false;
    std::vector<std::function<void(const std::string&)>> tokenWaiters_;
    std::map<int, std::function<void()>> watchers_;
    int nextWatcher_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace crew
