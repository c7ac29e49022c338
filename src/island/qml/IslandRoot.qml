import QtQuick
import Tulo.Island

// Fills the island window and hangs the island from its top centre.
Item {
    id: root
    required property var hub
    required property IslandLayout layout
    required property var controller

    IslandBody {
        anchors.top: parent.top
        anchors.horizontalCenter: parent.horizontalCenter
        hub: root.hub
        layout: root.layout
        controller: root.controller
    }
}
