/*
 * Keeps a view model connected to one hub and one store at a time: the old object is disconnected
 * before the new one takes its place, so its signals no longer cause a refresh.
 */
#include "island/StoreViewModel.h"

#include "island/Hub.h"
#include "shell/Store.h"

void StoreViewModel::bind(Hub& hub, Store& store) {
    // The store goes first: attach ends in a refresh, and an override calling store() with none
    // set would connect the shared one.
    useStore(&store);
    attach(&hub);
}

QObject* StoreViewModel::hubObject() const {
    return hub_.data();
}

void StoreViewModel::setHubObject(QObject* hub) {
    auto* h = qobject_cast<Hub*>(hub);
    if (h == hub_.data()) return;
    attach(h);
    emit hubChanged();
}

QObject* StoreViewModel::storeObject() const {
    return store_;
}

void StoreViewModel::setStoreObject(QObject* store) {
    auto* s = qobject_cast<Store*>(store);
    if (s == nullptr || s == store_) return;
    useStore(s);
    emit storeChanged();
    refresh();
}

void StoreViewModel::useStore(Store* store) {
    if (store_) disconnect(store_, nullptr, this, nullptr);
    store_ = store;
    connect(store_, &Store::itemsChanged, this, &StoreViewModel::refresh);
    connect(store_, &Store::workspacesChanged, this, &StoreViewModel::refresh);
}

Store& StoreViewModel::store() {
    if (store_ == nullptr) useStore(&Store::shared());
    return *store_;
}

void StoreViewModel::componentComplete() {
    complete_ = true;
    refresh();
}

void StoreViewModel::attach(Hub* hub) {
    if (hub_) disconnect(hub_.data(), nullptr, this, nullptr);
    hub_ = hub;
    if (hub_) watch(*hub_);
    refresh();
}
