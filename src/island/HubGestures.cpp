// The hub's pointer gestures: hover opens and closes, taps and holds, the recipe strip picked by
// sliding, the drop phase of a drag, two-finger swipes and pinches.
#include "island/Hub.h"
#include "island/services/Neighbours.h"
#include "platform/Haptics.h"

#include <algorithm>
#include <cmath>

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

bool Hub::pressEnabled() const {
    return (phase_ == Phase::compact && !alert_) || (phase_ == Phase::recipes && recipesByHold_);
}

void Hub::pressChanged(QPointF at, QPointF start) {
    if (!pressBegan_) {
        pressBegan_ = scheduler_.monotonic();
        pressMoved_ = 0;
        holdWork_.start(holdDelay, [this] {
            if (pressBegan_ && pressMoved_ < holdSlop && phase_ == Phase::compact) showRecipes(true);
        });
    }
    pressMoved_ = std::max(pressMoved_, std::hypot(at.x() - start.x(), at.y() - start.y()));
    if (phase_ != Phase::recipes || !recipesByHold_) return;
    const std::optional<int> i = recipeIndex(at);
    if (i == recipeHover_) return;
    hint("recipeHover", AnimationHint::spring(0.25, 0.75));
    recipeHover_ = i;
    emit recipeHoverChanged();
    if (i) haptics_.perform(platform::Haptic::alignment);
}

void Hub::pressEnded(QPointF at) {
    holdWork_.cancel();
    const std::optional<double> began = pressBegan_;
    pressBegan_.reset();
    pressMoved_ = 0;
    if (phase_ == Phase::recipes && recipesByHold_) {
        if (const auto i = recipeIndex(at))
            runRecipe(*i);
        else
            collapse();
        return;
    }
    // How far the press moved does not matter for a tap.
    if (phase_ == Phase::compact && began && scheduler_.monotonic() - *began < holdDelay) open(true);
}

void Hub::pressCancelled() {
    holdWork_.cancel();
    pressBegan_.reset();
    pressMoved_ = 0;
    if (phase_ == Phase::recipes && recipesByHold_) collapse();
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

std::vector<Recipe> Hub::menuRecipes() const {
    const auto& all = config_.recipes;
    return {all.begin(), all.begin() + static_cast<std::ptrdiff_t>(std::min(all.size(), menuLimit))};
}

std::optional<int> Hub::recipeIndex(QPointF at) const {
    // Counted without copying: this runs on every motion of a held press.
    const int n = static_cast<int>(std::min(config_.recipes.size(), menuLimit));
    if (n == 0) return std::nullopt;
    const auto& cut = geometry_.cut;
    // The strip is as wide as the recipe phase's island, centred under the cut-out; its tiles
    // share the inner width. Below it there is some slack for a finger sliding low.
    const double w = std::max(cut.width + 380, 640.0);
    if (!(at.y() > cut.height + 2 && at.y() < cut.height + 156)) return std::nullopt;
    const double left = rootWidth_ / 2 - w / 2 + 20;
    const double inner = w - 40;
    if (at.x() < left || at.x() > left + inner) return std::nullopt;
    const int i = static_cast<int>(std::floor((at.x() - left) / (inner / n)));
    return std::clamp(i, 0, n - 1);
}

void Hub::runRecipe(int index) {
    const std::vector<Recipe> menu = menuRecipes();
    collapse();
    if (index < 0 || static_cast<std::size_t>(index) >= menu.size()) return;
    flare(HaloKind::spectrum);
    neighbours_.recipes.run(menu[static_cast<std::size_t>(index)]);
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

bool Hub::scrolled(double dx, double fingerDown, bool ended) {
    if (phase_ != Phase::compact) return false;
    scrollX_ += dx;
    scrollY_ += fingerDown;
    if (std::abs(scrollX_) > swipeSideways) {
        flipLive(scrollX_ < 0 ? +1 : -1);
        scrollX_ = 0;
        scrollY_ = 0;
    } else if (scrollY_ > swipeDown) {
        open(true);
        scrollY_ = 0;
    }
    if (ended) {
        scrollX_ = 0;
        scrollY_ = 0;
    }
    return true;
}

void Hub::pinched(double magnification, bool ended) {
    pinch_ += magnification;
    // Past the step in the wrong phase the sum runs on: a pinch out over the open panel, or a
    // pinch in over the compact island, does nothing however far it goes.
    if (pinch_ > pinchStep && phase_ != Phase::open) {
        open(true, Tab::spaces);
        pinch_ = 0;
    }
    if (pinch_ < -pinchStep && phase_ != Phase::compact) {
        collapse();
        pinch_ = 0;
    }
    if (ended) pinch_ = 0;
}
