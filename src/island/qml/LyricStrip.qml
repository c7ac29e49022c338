// The lyric line under the compact island, drawn by the music views start-up hands in; it takes
// the width it is given and no pointer events.
import QtQuick
import Tulo.Island

Item {
    id: host
    property real size: 12
    implicitHeight: 18
    enabled: false

    Loader {
        id: view
        anchors.fill: parent
        active: PanelSlots.music !== null
        source: active ? PanelSlots.musicViews + "LyricStrip.qml" : ""
    }
    Binding { target: view.item; property: "size"; value: host.size; when: view.status === Loader.Ready }
    Binding { target: view.item; property: "views"; value: PanelSlots.music; when: view.status === Loader.Ready }
}
