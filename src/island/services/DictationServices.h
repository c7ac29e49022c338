#pragma once
// What the island and the shell use of dictation: its start, state and voice level, the
// hands-free toggle, its live item and the cloud-key prompt. Dictation itself calls
// Hub::setListening when listening starts and ends.
#include "island/IslandRecords.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace services {

class Dictation {
public:
    virtual ~Dictation() = default;
    // Installs the Fn-key monitors once.
    virtual void start() = 0;
    // Starting, listening or finishing.
    virtual bool active() const = 0;
    // The newest voice level, 0 to 1; 0 when there is none.
    virtual double voiceLevel() const = 0;
    virtual void toggleHandsFree() = 0;
    virtual std::optional<LiveItem> live() const = 0;
    // The cloud dictation key prompt.
    virtual void setKeyPrompt() = 0;

    // What the listening view shows: the running transcript, hands-free, the recent voice
    // levels (oldest first), and its check mark, which ends the take.
    virtual std::string partial() const { return {}; }
    virtual bool handsFree() const { return false; }
    virtual std::vector<double> levels() const { return {}; }
    virtual void finish() {}
    // Calls `changed` after each change of the above; the answer stops that.
    virtual std::function<void()> watch(std::function<void()> changed) {
        (void)changed;
        return [] {};
    }
};

} // namespace services
