// One AI service as a drop target of the drop zone: lit (white fill, border, a little larger)
// while a drag is over it, whichever chip the desktop tells first; a drop goes to that service.
// A picture without a file or text is not for a chip, and stays with the island under it.
import QtQuick
import Tulo.Island
import Tulo.Style

Item {
    id: chip
    required property var agent
    required property DropZoneModel zone
    readonly property bool hot: AgentDropState.target !== "" && AgentDropState.target === agent.id

    implicitWidth: 62
    implicitHeight: 54
    scale: hot ? 1.06 : 1

    Rectangle {
        objectName: "chipFill"
        anchors.fill: parent
        radius: 12
        color: chip.hot ? Qt.rgba(1, 1, 1, 0.16) : Look.card
        border.width: 1
        border.color: chip.hot ? Qt.rgba(1, 1, 1, 0.7) : "transparent"
    }

    Column {
        anchors.centerIn: parent
        spacing: 3
        AgentIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 26
            height: 26
            agent: chip.agent
        }
        Text {
            objectName: "chipName"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(implicitWidth, chip.width - 4)
            text: chip.agent.name
            textFormat: Text.PlainText
            maximumLineCount: 1
            elide: Text.ElideRight
            color: chip.hot ? "white" : Look.dim
            font: UiFont.font(10, Font.DemiBold)
        }
    }

    DropTarget {
        objectName: "chipTarget"
        anchors.fill: parent
        kind: DropTarget.Chip
        onContainsDragChanged: AgentDropState.setTargeted(chip.agent.id, containsDrag)
        onDropped: taken = chip.zone.dropOnAgent(this, chip.agent.id)
    }
}
