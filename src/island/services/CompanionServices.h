#pragma once
// What the island and the shell use of the companion: the buddy, the focus timer and the crew.
#include "base/Scheduler.h"
#include "island/IslandRecords.h"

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
    // Whether the last sync brought any board.
    virtual bool hasBoards() const = 0;
    // The title of a crew's board once it has been fetched; none before (the menu shows the code).
    virtual std::optional<std::string> boardTitle(const std::string& /*code*/) const { return std::nullopt; }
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
};

} // namespace services
