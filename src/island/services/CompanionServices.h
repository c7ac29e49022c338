#pragma once
// What the island and the shell use of the companion: the buddy, the focus timer and the crew.
#include "base/Scheduler.h"
#include "island/IslandRecords.h"
#include "island/services/CrewRecords.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace services {

class Buddy {
public:
    virtual ~Buddy() = default;
    virtual bool isAdopted() const = 0;
    virtual std::string name() const = 0;
    // The character's identifier ("tulo", "jax", "byte", "miso").
    virtual std::string avatar() const { return "tulo"; }
    // Tired when the buddy's energy runs low; nothing otherwise.
    virtual std::optional<Mood> restingMood() const = 0;
    // The first-start greeting: the adoption prompt.
    virtual void meet() = 0;
    // The one-time offer of the buddy characters.
    virtual void offerAvatars() = 0;
    virtual void namePrompt(bool adopting) = 0;
    virtual void tick(base::WallTime now) = 0;

    // User defaults the greeting reads; the buddy writes them.
    static constexpr const char* avatarKey = "tulo.avatar";
    static constexpr const char* avatarOfferedKey = "tulo.avatarOffered";
};

class Focus {
public:
    virtual ~Focus() = default;
    virtual bool running() const = 0;
    // A timer that keeps no periods of its own is never on a break, never paused.
    virtual bool isBreak() const { return false; }
    virtual bool paused() const { return false; }
    // What is left of the period, from 1 at its start to 0; it stands still while paused.
    virtual double remainingFraction() const { return 0; }
    virtual void start(int minutes, bool rest) = 0;
    virtual void end() = 0;
    virtual void togglePause() = 0;
    virtual void tick(base::WallTime now) = 0;
    // Shows or hides the glowing screen edge to match the timer and the settings.
    virtual void updateGlow() = 0;
    virtual std::optional<LiveItem> live() const = 0;
};

class Crew {
public:
    virtual ~Crew() = default;
    // The joined crew codes, sorted, without repeats.
    virtual std::vector<std::string> codes() const = 0;
    // The leaderboards the latest completed sync read, in the order of `codes`; a crew whose
    // board was not read is missing.
    virtual std::vector<CrewBoard> boards() const { return {}; }
    // Whether the last sync brought any board.
    virtual bool hasBoards() const { return !boards().empty(); }
    // The title of a crew's board once it has been fetched; none before (the menu shows the code).
    virtual std::optional<std::string> boardTitle(const std::string& code) const {
        for (const CrewBoard& board : boards())
            if (board.code == code) return board.title;
        return std::nullopt;
    }
    // The install's identifier (upper case); boards name the user by its first 8 characters.
    virtual std::string myID() const { return {}; }
    // Seconds worked today, following the work ledger.
    virtual double workedToday() const { return 0; }
    // Calls `changed` after each change of `boards` or `workedToday`; the answer stops that.
    virtual std::function<void()> watch(std::function<void()> changed) {
        (void)changed;
        return [] {};
    }
    // The user's name on the leaderboards, once chosen.
    virtual std::optional<std::string> name() const { return std::nullopt; }
    virtual void sync() = 0;
    virtual void tick(base::WallTime now) = 0;
    virtual void create() = 0;
    virtual void rename() = 0;
    virtual void join(const std::optional<std::string>& code) = 0;
    virtual void copyInvite(const std::string& code) = 0;
    virtual void leave(const std::string& code) = 0;
    // The user's own focus of `minutes` just completed. Crews that keep no ledger ignore it.
    virtual void focusFinished(int /*minutes*/) {}
};

// Buddies walking across the top of the screen.
class Visits {
public:
    virtual ~Visits() = default;
    // The user's own buddy walks by after a long focus.
    virtual void victoryLap(int minutes) = 0;
    // After every crew sync, with the boards before and after it and the member id of the
    // user's own rows: queues the visits the change calls for.
    virtual void notice(const std::vector<CrewBoard>& /*old*/, const std::vector<CrewBoard>& /*now*/,
                        const std::string& /*me*/) {}
};

} // namespace services
