/*
 * Runs the visits one after another. Crew news and victory laps both pass through come(), which
 * admits or drops them and queues the rest; next() shows the front one and sets a timer that calls
 * it again, until an empty queue clears the current visit and hides the strip.
 */
#include "companion/Visits.h"

#include "base/Text.h"

#include <chrono>

namespace companion {

Visits::Visits(Deps deps, QObject* parent) : QObject(parent), d_(std::move(deps)), follow_(d_.scheduler) {
    startedAt_ = d_.scheduler.now();
}

Visits::~Visits() = default;

void Visits::notice(const std::vector<services::CrewBoard>& old, const std::vector<services::CrewBoard>& now,
                    const std::string& me) {
    // The stored map is read again only when it is not what this service wrote last.
    const std::optional<std::string> stored = d_.defaults.data(VisitRules::seenKey);
    // Comparing bytes also catches a value changed or removed by someone else, and spares the
    // parse on an ordinary sync.
    if (!stored || *stored != seenBytes_) {
        seen_ = VisitRules::readSeen(stored);
        seenBytes_ = stored ? *stored : std::string();
    }
    VisitRules::Seen& seen = seen_;
    const base::WallTime at = d_.scheduler.now();
    const std::int64_t unix = std::chrono::duration_cast<std::chrono::seconds>(at.time_since_epoch()).count();
    const VisitRules::Inputs in{
        old, now, me, unix, services::crewDayKey(at, d_.timeZone), d_.workedToday ? d_.workedToday() : 0.0};
    // The seen map is written before any visit is admitted: a dropped one is not told later.
    const std::vector<Visit> visits = VisitRules::notice(in, seen);
    seenBytes_ = VisitRules::writeSeen(seen);
    d_.defaults.setData(VisitRules::seenKey, seenBytes_);
    for (const Visit& v : visits)
        come(v);
}

void Visits::victoryLap(int minutes) {
    come(VisitRules::victoryLap(minutes, Avatars::orTulo(d_.buddy.avatar()), d_.buddy.name()));
}

void Visits::come(Visit visit) {
    // A refused visit is dropped, not kept for later. Five at once with no recent ones leave three
    // in the queue.
    if (!VisitRules::admit(recent_, d_.scheduler.now(), d_.onAir.camera())) return;
    queue_.push_back(std::move(visit));
    // While a visit is current its timer fetches the next one; calling next() here would cut it
    // short.
    if (!current_) next();
}

void Visits::next() {
    if (queue_.empty()) {
        current_.reset();
        emit currentChanged();
        if (strip_) strip_->hide();
        return;
    }
    current_ = std::move(queue_.front());
    queue_.pop_front();
    // Stamped before the signal and before show(), because the strip draws its first frame at once
    // and measures the visit's time from this moment.
    startedAt_ = d_.scheduler.now();
    emit currentChanged();
    if (strip_) {
        const auto screens = d_.screens.screens();
        const auto main = d_.screens.mainIndex();
        // Without a main screen the strip is not shown, but the sound and the timer still run, so
        // the queue keeps draining.
        if (main && *main < screens.size())
            strip_->show(VisitWalk::strip(screens[*main].frame, screens[*main].visibleFrame,
                                          d_.islandBottom ? d_.islandBottom(screens[*main].frame)
                                                          : std::optional<double>{}));
    }
    d_.sounds.play(sound);
    follow_.start(length + gap, [this] { next(); });
}

QString Visits::avatarId() const {
    // Without a visit the avatar and tint fall back to tulo, so bindings still get a usable value,
    // while the texts are empty.
    return base::text::toQString(Avatars::id(current_ ? current_->avatar : Avatar::tulo));
}

QColor Visits::tint() const {
    const Color c = Avatars::tint(current_ ? current_->avatar : Avatar::tulo);
    return QColor::fromRgbF(float(c.r), float(c.g), float(c.b), float(c.a));
}

QString Visits::line() const {
    return current_ ? base::text::toQString(current_->line) : QString();
}

QString Visits::sub() const {
    return current_ ? base::text::toQString(current_->sub) : QString();
}

} // namespace companion
