/*
 * Turns the buddy's state, the hub's settings and the focus timer into one snapshot of
 * ready-to-show values. The buddy's changes, the hub's tick and its configuration changes all lead
 * to refresh(), which builds a complete snapshot, compares it with the last one and emits only on
 * a difference. The getters read that one snapshot, so they agree with one another. User actions
 * go the other way: to the focus timer, the hub or the buddy's name prompt.
 */
#include "companion/BuddyCardModel.h"

#include "companion/Buddy.h"
#include "companion/Focus.h"
#include "island/Hub.h"
#include "island/PopupMenu.h"
#include "shell/style/Look.h"

namespace companion {

namespace R = BuddyRules;

BuddyCardModel::BuddyCardModel(Buddy& buddy, Hub& hub, services::Focus& focus, QObject* parent)
    : QObject(parent), buddy_(buddy), hub_(hub), focus_(focus) {
    connect(&buddy_, &Buddy::changed, this, &BuddyCardModel::refresh);
    connect(&hub_, &Hub::tickChanged, this, &BuddyCardModel::refresh);
    connect(&hub_, &Hub::configChanged, this, &BuddyCardModel::refresh);
    refresh();
}

void BuddyCardModel::refresh() {
    const base::WallTime now = buddy_.now();
    Values next;
    next.shown = hub_.config().buddy && buddy_.isAdopted();
    next.avatar = QString::fromStdString(buddy_.avatar());
    next.name = QString::fromStdString(buddy_.name());
    next.feeling = QString::fromStdString(buddy_.feeling());
    next.daysLine = QString::fromStdString(R::daysLine(buddy_.daysTogether(), buddy_.streakStart(), now));
    next.energy = buddy_.energy();
    next.energyLabel = QStringLiteral("Energy %1%").arg(R::energyPercent(next.energy));
    next.barFill = R::barFill(next.energy, width);
    // Decided on the raw energy, not on the rounded label: at 0.347 the label reads 35% while the
    // bar already has its warm colours.
    next.low = next.energy < R::lowEnergy;
    next.button = R::breakButton(focus_.running(), focus_.isBreak(), next.energy);
    if (next == v_) return;
    v_ = std::move(next);
    ++changes_;
    emit changed();
}

QColor BuddyCardModel::barStart() const {
    return toQColor(v_.low ? Look::pink() : Color::hex("#7CF5FF"));
}

QColor BuddyCardModel::barEnd() const {
    return toQColor(v_.low ? Color::hex("#FFB86B") : Color::hex("#B8FFB0"));
}

void BuddyCardModel::takeBreak() {
    if (focus_.running()) return; // the button is disabled while any timer runs
    focus_.start(Focus::breakMinutes, true);
    hub_.collapse();
}

std::vector<MenuRow> BuddyCardModel::menuRows() {
    return {MenuRow::entry("changeBuddy", "Change your buddy…")};
}

void BuddyCardModel::choose(const std::string& id) {
    if (id == "changeBuddy") buddy_.namePrompt(false);
}

void BuddyCardModel::openMenu() {
    PopupMenu::show(menuRows(), [this](const std::string& id) { choose(id); });
}

} // namespace companion
