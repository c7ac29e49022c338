// The hub's pointer gestures: hover opens and closes, taps, and the drop phase of a drag.
#include "island/Hub.h"
#include "platform/Haptics.h"

void Hub::hover(bool inside) {
    hint("hovering", AnimationHint::none());
    hovering_ = inside;
    emit hoveringChanged();
    if (inside) {
        closeWork_.cancel();
        lastInteraction_ = scheduler_.monotonic();
        if (phase_ == Phase::compact && !alert_ && config_.hoverOpens) {
            openWork_.start(hoverOpenDelay, [this] {
                const bool buttonDown = mouseButtonsDown && mouseButtonsDown();
                if (hovering_ && phase_ == Phase::compact && !buttonDown) open(false);
            });
        }
        return;
    }
    openWork_.cancel();
    // Only what hover opened closes when the pointer leaves; a tap's panel waits for the idle
    // rule, and a capture sheet stays until it is done.
    if (phase_ == Phase::open && !openedByTap_ && sheet_.empty()) {
        closeWork_.start(hoverCloseDelay, [this] {
            if (!hovering_) collapse();
        });
    }
    if (phase_ == Phase::recipes && !recipesByHold_) {
        closeWork_.start(recipesCloseDelay, [this] {
            if (!hovering_ && phase_ == Phase::recipes) collapse();
        });
    }
    // Each time the pointer leaves, the alert on screen gets its full time again.
    if (alert_) scheduleAlertEnd();
}

void Hub::pressChanged(QPointF, QPointF) {
    if (pressing_) return;
    pressing_ = true;
    // Until this runs out, letting go is a tap.
    holdWork_.start(holdDelay, [] {});
}

void Hub::pressEnded(QPointF) {
    const bool tap = pressing_ && holdWork_.active();
    holdWork_.cancel();
    pressing_ = false;
    // How far the press moved does not matter for a tap.
    if (tap && phase_ == Phase::compact) open(true);
}

void Hub::pressCancelled() {
    holdWork_.cancel();
    pressing_ = false;
}

void Hub::showRecipes(bool byHold) {
    openWork_.cancel();
    if (byHold != recipesByHold_) {
        hint("recipesByHold", AnimationHint::none());
        recipesByHold_ = byHold;
        emit recipesByHoldChanged();
    }
    if (recipeHover_) {
        hint("recipeHover", AnimationHint::none());
        recipeHover_.reset();
        emit recipeHoverChanged();
    }
    lastInteraction_ = scheduler_.monotonic();
    if (byHold) haptics_.perform(platform::Haptic::levelChange);
    setPhase(Phase::recipes);
}

void Hub::beginDrop() {
    if (phase_ != Phase::compact && phase_ != Phase::drop) return;
    dropEndWork_.cancel();
    removeAlertAtOnce();
    setPhase(Phase::drop);
}

void Hub::endDropSoon() {
    if (phase_ != Phase::drop) return;
    dropEndWork_.start(0.5, [this] {
        if (phase_ != Phase::drop) return;
        setDropTargeted(false);
        collapse();
    });
}
