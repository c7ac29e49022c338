/*
 * Keeps a description of the front app, filled once at start and then by an activation handler.
 * Each adopted app also renews the trust flag and may schedule a sample; change signals go out
 * only for values that differ.
 */
#include "automation/Context.h"

namespace automation {

Context::Context(Deps deps, QObject* parent) : QObject(parent), d_(std::move(deps)) {
    trusted_ = d_.trust && d_.trust();
}

void Context::start() {
    if (started_) return;
    started_ = true;
    if (auto front = d_.apps.frontmost()) take(*front);
    d_.apps.setActivationHandler([this](const platform::RunningApp& app) { take(app); });
}

void Context::refreshTrust() {
    setTrusted(d_.trust && d_.trust());
}

std::vector<services::ContextAction> Context::actions() const {
    return d_.actions ? d_.actions() : std::vector<services::ContextAction>{};
}

void Context::setTrusted(bool trusted) {
    if (trusted == trusted_) return;
    trusted_ = trusted;
    emit trustedChanged();
}

void Context::take(const platform::RunningApp& app) {
    // Two unknown identifiers count as equal, so an app without one is ignored only when the
    // program itself has none.
    if (app.bundleID == d_.ownBundleID) return;
    // The differences are taken before the fields are overwritten, and the signals wait until all
    // are set, so a listener to the first signal already reads the whole new app.
    const bool nameChanged = app.name != appName_;
    const bool idChanged = app.bundleID != bundleID_;
    // cacheKey compares image identity, not pixels: an equal picture loaded afresh counts as
    // changed.
    const bool iconDiffers = app.icon.has_value() != icon_.has_value() ||
                             (app.icon && icon_ && app.icon->cacheKey() != icon_->cacheKey());
    appName_ = app.name;
    bundleID_ = app.bundleID;
    icon_ = app.icon;
    kind_ = app.kind;
    if (nameChanged) emit appNameChanged();
    if (idChanged) emit bundleIDChanged();
    if (iconDiffers) emit iconChanged();
    refreshTrust();
    if (d_.isBrowser && d_.isBrowser(bundleID_) && d_.agentsOn && d_.agentsOn() && d_.sampleAgents)
        d_.scheduler.after(sampleDelay, [sample = d_.sampleAgents] { sample(); });
    emit taken();
}

} // namespace automation
