#pragma once
// What the panel shows from the subsystems above the island, handed in by start-up: the views
// reach each by its properties and invokables only, so the island never depends on them.
// One instance for the app (and the QML engines it makes); main thread only.
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

class PanelSlots : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The clipboard history (its model in `clips`, `justCopied`, `empty`, and calls by entry id).
    Q_PROPERTY(QObject* clips READ clips NOTIFY clipsChanged)
    // The buddy's card in the Now tab: its view model and the address of its view.
    Q_PROPERTY(QObject* buddy READ buddy NOTIFY buddyChanged)
    Q_PROPERTY(QUrl buddyCard READ buddyCard NOTIFY buddyChanged)
    // The crew's card in the Now tab: its view model and the address of its view.
    Q_PROPERTY(QObject* crew READ crew NOTIFY crewChanged)
    Q_PROPERTY(QUrl crewCard READ crewCard NOTIFY crewChanged)
    // What the music views draw from, and the folder their views load from (the island's music
    // ears, lyric line and the Now tab's card load them by name).
    Q_PROPERTY(QObject* music READ music NOTIFY musicChanged)
    Q_PROPERTY(QUrl musicViews READ musicViews NOTIFY musicChanged)

public:
    static PanelSlots& instance();
    static PanelSlots* create(QQmlEngine*, QJSEngine*);

    QObject* clips() const { return clips_; }
    void setClips(QObject* clips);
    QObject* buddy() const { return buddy_; }
    QUrl buddyCard() const { return buddy_ ? buddyCard_ : QUrl(); }
    void setBuddy(QObject* model, const QUrl& card);
    QObject* crew() const { return crew_; }
    QUrl crewCard() const { return crew_ ? crewCard_ : QUrl(); }
    void setCrew(QObject* model, const QUrl& card);
    QObject* music() const { return music_; }
    QUrl musicViews() const { return music_ ? musicViews_ : QUrl(); }
    void setMusic(QObject* views, const QUrl& folder);

    // The app's menu, asked for from the panel (the settings button's right click): the same
    // menu as the tray's, so it stays reachable on a desktop without a tray host.
    Q_INVOKABLE void openMenu() { emit menuRequested(); }

signals:
    void clipsChanged();
    void buddyChanged();
    void crewChanged();
    void musicChanged();
    void menuRequested();

private:
    PanelSlots() = default;
    QPointer<QObject> clips_;
    QPointer<QObject> buddy_;
    QUrl buddyCard_;
    QPointer<QObject> crew_;
    QUrl crewCard_;
    QPointer<QObject> music_;
    QUrl musicViews_;
};
