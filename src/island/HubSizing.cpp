// The hub's sizing members: what the hub and its neighbours publish, passed to the pure rules.
#include "island/Hub.h"
#include "island/services/Neighbours.h"

namespace {
// An alert that is present but has no actions counts as plain, so absence and an empty action list
// give different results.
IslandSizing::Alert alertKind(const std::optional<IslandAlert>& alert) {
    if (!alert) return IslandSizing::Alert::none;
    return alert->actions.empty() ? IslandSizing::Alert::plain : IslandSizing::Alert::withActions;
}
} // namespace

// Built afresh on each call from the config, the services and the current live item, so a size
// never rests on an older snapshot.
IslandSizing::Inputs Hub::sizingInputs() const {
    IslandSizing::Inputs in;
    in.geometry = geometry_;
    if (const auto live = currentLive()) in.currentLiveId = live->id;
    // Derived from the id just set, so the two fields cannot disagree.
    in.anyLives = in.currentLiveId.has_value();
    in.buddy = config_.buddy;
    in.music = config_.music;
    in.agents = config_.agents;
    in.showsLyricStrip = neighbours_.music.showsLyricStrip();
    in.hasTrack = neighbours_.music.hasTrack();
    in.buddyAdopted = neighbours_.buddy.isAdopted();
    in.hasCrewBoards = neighbours_.crew.hasBoards();
    in.hasClips = !neighbours_.clips.empty();
    return in;
}

double Hub::earWidth() const {
    return IslandSizing::earWidth(sizingInputs());
}
bool Hub::lyricStrip() const {
    return IslandSizing::lyricStrip(sizingInputs());
}

bool Hub::isHandle() const {
    return IslandSizing::isHandle(sizingInputs(), phase_ == Phase::compact, alertKind(alert_));
}

double Hub::bandHeight() const {
    return IslandSizing::bandHeight(sizingInputs(), isHandle());
}

// Phase and alert come from the caller, so a size can be asked for a phase the hub is not in. The
// tab and the other inputs are still the current ones, and the alert matters in the compact phase
// alone.
geo::Size Hub::size(Phase phase, const std::optional<IslandAlert>& alert) const {
    const auto in = sizingInputs();
    switch (phase) {
    case Phase::compact:
        return IslandSizing::compact(in, alertKind(alert));
    case Phase::open:
        return IslandSizing::open(in, tab_ == Tab::now ? "now" : tab_ == Tab::tray ? "tray" : "spaces");
    case Phase::recipes:
        return IslandSizing::recipes(in);
    case Phase::drop:
        return IslandSizing::drop(in);
    case Phase::listen:
        return IslandSizing::listen(in);
    }
    // Reached only when the phase matches none of the cases.
    return {};
}

geo::Size Hub::currentSize() const {
    return size(phase_, alert_);
}
