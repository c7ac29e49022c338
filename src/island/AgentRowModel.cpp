/*
 * Holds a copy of the services last shown, which the views read as chips and against which a fresh
 * list is compared. Signals from the hub lead into refresh(); taps, menu choices and drops go the
 * other way, to the hub's agents service. The hub is held weakly, so service() gives null once it
 * is gone and callers check for that.
 */
#include "island/AgentRowModel.h"

#include "island/AgentIconModel.h"
#include "island/DropTarget.h"
#include "island/Hub.h"
#include "island/services/Neighbours.h"

AgentRowModel::AgentRowModel(QObject* parent) : QObject(parent) {}

AgentRowModel::AgentRowModel(Hub& hub, QObject* parent) : QObject(parent) {
    attach(&hub);
}

QObject* AgentRowModel::hubObject() const {
    return hub_.data();
}

void AgentRowModel::setHubObject(QObject* hub) {
    // An object that isn't a Hub casts to null, which detaches the row just as a null hub does.
    auto* h = qobject_cast<Hub*>(hub);
    if (h == hub_.data()) return;
    attach(h);
    emit hubChanged();
}

void AgentRowModel::attach(Hub* hub) {
    // The null signal and slot match every connection from the old hub to this row, so it can't
    // trigger refresh() after a switch.
    if (hub_) disconnect(hub_.data(), nullptr, this, nullptr);
    hub_ = hub;
    if (hub_)
        for (auto signal : {&Hub::tickChanged, &Hub::phaseChanged, &Hub::configChanged})
            connect(hub_.data(), signal, this, &AgentRowModel::refresh);
    refresh();
}

services::Agents* AgentRowModel::service() const {
    return hub_ ? &hub_->neighbours().agents : nullptr;
}

void AgentRowModel::refresh() {
    services::Agents* agents = service();
    // Without a hub the last chips stay on show and no change is reported.
    if (agents == nullptr) return;
    auto next = agents->shown();
    if (next == shown_) return;
    shown_ = std::move(next);
    ++changes_;
    emit changed();
}

std::string AgentRowModel::subtitle(const services::ShownAgent& agent) {
    if (agent.lastTitle) return *agent.lastTitle;
    return agent.installed ? "Open app" : "New chat";
}

std::vector<MenuRow> AgentRowModel::menuRows(const services::ShownAgent& agent) {
    std::vector<MenuRow> rows{MenuRow::entry("new", "New chat")};
    if (agent.lastTitle)
        rows.push_back(MenuRow::entry("resume", "Resume \u201C" + *agent.lastTitle + "\u201D"));
    return rows;
}

QVariantList AgentRowModel::chipsValue() const {
    QVariantList list;
    for (const auto& a : shown_) {
        QVariantMap m = agentValue(a);
        m.insert("hasLast", a.lastTitle.has_value());
        m.insert("subtitle", QString::fromStdString(subtitle(a)));
        list.push_back(m);
    }
    return list;
}

// The pointer leads into shown_ and holds only until refresh() puts a new list there.
const services::ShownAgent* AgentRowModel::find(const std::string& id) const {
    for (const auto& a : shown_)
        if (a.id == id) return &a;
    return nullptr;
}

void AgentRowModel::tap(const QString& id) {
    if (find(id.toStdString()) && service()) service()->resume(id.toStdString());
}

void AgentRowModel::openMenu(const QString& id) {
    const auto* agent = find(id.toStdString());
    if (agent == nullptr) return;
    // The choice may come after the row is gone or its list replaced, so the callback keeps a weak
    // pointer and its own copy of the ID instead of `agent`.
    QPointer<AgentRowModel> self(this);
    PopupMenu::show(menuRows(*agent), [self, agentId = agent->id](const std::string& entry) {
        if (self) self->choose(agentId, entry);
    });
}

void AgentRowModel::choose(const std::string& agentId, const std::string& entry) {
    services::Agents* agents = service();
    if (agents == nullptr) return;
    // These names must match the entries made in menuRows(); others do nothing.
    if (entry == "new")
        agents->ask(agentId, "");
    else if (entry == "resume")
        agents->resume(agentId);
}

bool AgentRowModel::drop(QObject* target, const QString& id) {
    auto* t = qobject_cast<DropTarget*>(target);
    if (t == nullptr) return false;
    return drop(id.toStdString(), t->items());
}

bool AgentRowModel::drop(const std::string& id, const std::vector<services::DropItem>& items) {
    services::Agents* agents = service();
    if (agents == nullptr || find(id) == nullptr) return false;
    return agents->dropped(items, id);
}
