#pragma once
// What the island and the shell use of dictation: its start, state and voice level, the
// hands-free toggle, its live item and the cloud-key prompt. Dictation itself calls
// Hub::setListening when listening starts and ends.
#include "island/IslandRecords.h"

#include <optional>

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
};

} // namespace services
