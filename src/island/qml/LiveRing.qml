// A live item's progress ring, loaded on demand by LiveIcon.
import QtQuick
import Tulo.Island

Item {
    id: slot
    property real size: 19
    property real progress: 0
    property color tint: "white"
    property real lineWidth: 2.2
    width: size
    height: size

    Ring {
        anchors.fill: parent
        progress: slot.progress
        tint: slot.tint
        lineWidth: slot.lineWidth
    }
}
