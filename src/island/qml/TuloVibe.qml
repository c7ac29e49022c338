// The dancing buddy of the music ear: the music views start-up hands in through PanelSlots draw
// it; without them the ear keeps its frame, empty.
import QtQuick
import Tulo.Island

Item {
    id: host
    property real size: 18
    implicitWidth: size + 10
    implicitHeight: size + 8
    width: implicitWidth
    height: implicitHeight

    Loader {
        id: view
        anchors.fill: parent
        active: PanelSlots.music !== null
        source: active ? PanelSlots.musicViews + "VibeEar.qml" : ""
    }
    Binding { target: view.item; property: "size"; value: host.size; when: view.status === Loader.Ready }
    Binding { target: view.item; property: "views"; value: PanelSlots.music; when: view.status === Loader.Ready }
}
