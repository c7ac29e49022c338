// The level bars of the music ear, drawn by the music views start-up hands in; without them
// the ear keeps their frame, empty.
import QtQuick
import Tulo.Island

Item {
    id: host
    property int count: 4
    property real barHeight: 14
    implicitWidth: count > 0 ? count * 2.6 + (count - 1) * 2.2 : 0
    implicitHeight: barHeight
    width: implicitWidth
    height: implicitHeight

    Loader {
        id: view
        anchors.fill: parent
        active: PanelSlots.music !== null
        source: active ? PanelSlots.musicViews + "BarsEar.qml" : ""
    }
    Binding { target: view.item; property: "count"; value: host.count; when: view.status === Loader.Ready }
    Binding { target: view.item; property: "barHeight"; value: host.barHeight; when: view.status === Loader.Ready }
    Binding { target: view.item; property: "views"; value: PanelSlots.music; when: view.status === Loader.Ready }
}
