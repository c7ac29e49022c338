/*
 * Holds the objects and view addresses that start-up hands to the panel, in one instance shared by
 * C++ and QML. Each setter ignores values it already has, and otherwise stores the new ones before
 * it emits its signal.
 */
#include "island/PanelSlots.h"

#include <QQmlEngine>

PanelSlots& PanelSlots::instance() {
    static PanelSlots* one = [] {
        auto* p = new PanelSlots; // lives as long as the app; QML must not delete it
        QQmlEngine::setObjectOwnership(p, QQmlEngine::CppOwnership);
        return p;
    }();
    return *one;
}

// Every QML engine gets the same object, so what C++ sets through instance() is what the views
// read.
PanelSlots* PanelSlots::create(QQmlEngine*, QJSEngine*) {
    return &instance();
}

void PanelSlots::setClips(QObject* clips) {
    if (clips == clips_) return;
    clips_ = clips;
    emit clipsChanged();
}

void PanelSlots::setBuddy(QObject* model, const QUrl& card) {
    if (model == buddy_ && card == buddyCard_) return;
    // Model and card are both stored before the one signal, so a view never meets the new model
    // with the old card.
    buddy_ = model;
    buddyCard_ = card;
    emit buddyChanged();
}

void PanelSlots::setCrew(QObject* model, const QUrl& card) {
    if (model == crew_ && card == crewCard_) return;
    crew_ = model;
    crewCard_ = card;
    emit crewChanged();
}

void PanelSlots::setMusic(QObject* views, const QUrl& folder) {
    if (views == music_ && folder == musicViews_) return;
    music_ = views;
    musicViews_ = folder;
    emit musicChanged();
}
