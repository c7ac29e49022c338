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

    // The ring's own line width is set where the style kit names it; the frame is 19 x 19.
    Ring {
        anchors.fill: parent
        progress: slot.progress
        tint: slot.tint
    }
}
