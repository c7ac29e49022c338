/*
 * Builds a timed alert tinted with the offered record's own accent, where both buttons dismiss the
 * alert and one goes on to `apply`.
 */
#include "app/SetupOffer.h"

#include "island/Hub.h"
#include "shell/style/Color.h"

void offerSetup(Hub& hub, const TuloConfig& record, std::function<void(const TuloConfig&)> apply) {
    const Color tint = Color::hex(record.accent);
    std::vector<AlertAction> actions;
    actions.emplace_back("Not now", false, [&hub] { hub.dismissAlert(); });
    // Record and callback are stored in the closure, since the click comes after this function has
    // returned.
    actions.emplace_back("Apply", true, [&hub, record, apply = std::move(apply)] {
        hub.dismissAlert();
        apply(record);
    });
    hub.show(IslandAlert("wand.and.stars", tint, "New setup from Tulo Studio",
                         std::to_string(record.recipes.size()) + " recipes. Apply it?", std::move(actions),
                         offerSeconds, tint));
}
