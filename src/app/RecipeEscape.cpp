/*
 * Ties an Escape grab to the hub's state: `follow` runs on either hub signal and creates or drops
 * the `EscapeGrab`, whose constructor and destructor register and unregister the key.
 */
#include "app/RecipeEscape.h"

#include "app/HotKeyCenter.h"
#include "island/Hub.h"

EscapeGrab::EscapeGrab(HotKeyCenter& keys, std::function<void()> pressed) : keys_(keys) {
    keys_.registerKey(HotKeyID::escape, KeyCode::escape, 0, std::move(pressed));
}

EscapeGrab::~EscapeGrab() {
    keys_.unregister(HotKeyID::escape);
}

bool EscapeGrab::held() const {
    return keys_.isRegistered(HotKeyID::escape);
}

RecipeEscape::RecipeEscape(Hub& hub, HotKeyCenter& keys, QObject* parent)
    : QObject(parent), hub_(hub), keys_(keys) {
    connect(&hub_, &Hub::phaseChanged, this, &RecipeEscape::follow);
    connect(&hub_, &Hub::recipesByHoldChanged, this, &RecipeEscape::follow);
    // The signals report later changes, so the present state is read once here.
    follow();
}

RecipeEscape::~RecipeEscape() = default;

void RecipeEscape::follow() {
    const bool wanted = hub_.phase() == Phase::recipes && !hub_.recipesByHold();
    if (!wanted) {
        grab_.reset();
        return;
    }
    // Repeated signals keep the existing grab, even a refused one, without registering again.
    if (grab_) return;
    Hub* hub = &hub_;
    // The press arrives a turn later: the strip may have closed meanwhile.
    grab_ = std::make_unique<EscapeGrab>(keys_, [hub] {
        if (hub->phase() == Phase::recipes && !hub->recipesByHold()) hub->collapse();
    });
}
