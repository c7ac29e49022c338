// The Now tab's now-playing card, drawn by the music views start-up hands in through
// PanelSlots, at the height the island's sizing keeps for it.
import QtQuick
import Tulo.Island

Loader {
    id: view
    objectName: "MusicCard"
    height: 74
    active: PanelSlots.music !== null
    source: active ? PanelSlots.musicViews + "MusicCard.qml" : ""
    Binding { target: view.item; property: "views"; value: PanelSlots.music; when: view.status === Loader.Ready }
    Binding { target: view.item; property: "width"; value: view.width; when: view.status === Loader.Ready }
}
