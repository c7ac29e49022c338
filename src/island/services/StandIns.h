#pragma once
// What answers for the neighbouring subsystems until each lands: nothing harmful, no state, and
// where the user asked for something, a short alert that it is not available yet. A subsystem
// replaces its stand-in behind the same interface.
#include "island/services/Neighbours.h"

#include <memory>

class Hub;

namespace services {

class StandIns {
public:
    StandIns();
    ~StandIns();
    StandIns(const StandIns&) = delete;
    StandIns& operator=(const StandIns&) = delete;

    // The hub that the "not available yet" alerts go to; until attached they are only logged.
    void attach(Hub& hub);
    const Neighbours& neighbours() const { return *neighbours_; }
    // Not part of the bundle the hub calls: capture asks it for the front page.
    Browsers& browsers();

    struct Parts;

private:
    std::unique_ptr<Parts> parts_;
    std::unique_ptr<Neighbours> neighbours_;
};

} // namespace services
