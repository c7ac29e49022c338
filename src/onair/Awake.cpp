/*
 * Keeps the screen awake with a power hold that arrives by callback. start() drops the present
 * hold and takes a new generation number, and the answer counts only while that number is current;
 * stop() raises it too. A timed hold ends only when tick() is called with a time at or past its
 * end.
 */
#include "onair/Awake.h"

#include "base/Log.h"
#include "island/Hub.h"
#include "shell/Fmt.h"

#include <chrono>

namespace onair {

Awake::Awake(Deps deps, QObject* parent) : QObject(parent), d_(deps) {}

Awake::~Awake() {
    *alive_ = false;
}

void Awake::start(std::optional<double> hours) {
    stop(true);
    const unsigned generation = ++generation_;
    // The end is counted from the request, not the answer: 1.5 hours asked for at 10:00 end at
    // 11:30, however late the hold arrives.
    const base::WallTime asked = d_.clock.now();
    asking_ = true;
    std::weak_ptr<bool> alive = alive_;
    d_.power.inhibit(
        [this, alive, generation, asked, hours](std::unique_ptr<platform::PowerInhibit::Hold> hold) {
            // Gone, stopped or replaced meanwhile: the late hold is released as it goes out of scope.
            if (alive.expired() || !*alive.lock() || generation != generation_) return;
            asking_ = false;
            if (!hold) {
                base::log("keep-awake: nothing on this desktop would keep the screen awake");
                return;
            }
            hold_ = std::move(hold);
            forever_ = !hours.has_value();
            if (hours)
                until_ = asked + std::chrono::duration_cast<base::WallTime::duration>(
                                     std::chrono::duration<double>(*hours * 3600));
            else
                until_.reset();
            d_.hub.feel(Mood::happy);
            emit changed();
        });
}

void Awake::stop(bool) {
    ++generation_;
    asking_ = false;
    // Read before the reset, so that changed() goes out only if a hold was really dropped;
    // stopping an unanswered request emits nothing.
    const bool was = held();
    hold_.reset();
    until_.reset();
    forever_ = false;
    if (was) emit changed();
}

void Awake::tick(base::WallTime now) {
    if (!until_ || now < *until_) return;
    stop(true);
    d_.hub.show(IslandAlert("moon.zzz.fill", d_.hub.accent(), "Your Mac can sleep again", "", {}, 3));
}

std::optional<LiveItem> Awake::live() const {
    if (!held()) return std::nullopt;
    std::string text = "Awake";
    if (!forever_) {
        const double left = until_ ? std::chrono::duration<double>(*until_ - d_.clock.now()).count() : 0.0;
        text = Fmt::span(left);
    }
    auto* self = const_cast<Awake*>(this);
    return LiveItem("awake", "cup.and.saucer.fill", d_.hub.accent(), text, "", std::nullopt, false,
                    LivePriority::awake, {}, [self] { self->stop(false); });
}

} // namespace onair
