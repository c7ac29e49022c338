// One AI service in the "Your AIs" row: its picture, name and second line in a capsule. A tap
// brings its last chat back, a right click opens its menu, and a drag over it lights it in the
// service's colour; a drop goes to that service.
import QtQuick
import Tulo.Island
import Tulo.Style

Item {
    id: chip
    required property var agent
    required property AgentRowModel row
    readonly property bool hot: AgentDropState.target !== "" && AgentDropState.target === agent.id
    readonly property color tint: agent.tint

    implicitWidth: 8 + content.width + 12
    implicitHeight: Math.max(40, content.height)

    Rectangle {
        objectName: "chipCapsule"
        anchors.fill: parent
        radius: height / 2
        color: chip.hot ? Qt.rgba(chip.tint.r, chip.tint.g, chip.tint.b, 0.3) : Look.card
        border.width: chip.hot ? 1.5 : 0
        border.color: chip.hot ? chip.tint : "transparent"
    }

    Row {
        id: content
        x: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8

        AgentIcon {
            anchors.verticalCenter: parent.verticalCenter
            width: 22
            height: 22
            agent: chip.agent
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 0
            width: Math.min(130, Math.max(name.implicitWidth, subtitle.implicitWidth))
            Text {
                id: name
                objectName: "chipName"
                width: parent.width
                text: chip.agent.name
                textFormat: Text.PlainText
                maximumLineCount: 1
                elide: Text.ElideRight
                color: "white"
                font: UiFont.font(12.5, Font.DemiBold)
            }
            Text {
                id: subtitle
                objectName: "chipSubtitle"
                width: parent.width
                text: chip.agent.subtitle
                textFormat: Text.PlainText
                maximumLineCount: 1
                elide: Text.ElideRight
                color: Look.faint
                font: UiFont.font(10.5, Font.Normal)
            }
        }
    }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onClicked: (mouse) => {
            if (mouse.button === Qt.RightButton) chip.row.openMenu(chip.agent.id)
            else chip.row.tap(chip.agent.id)
        }
    }

    DropTarget {
        objectName: "chipTarget"
        anchors.fill: parent
        kind: DropTarget.Chip
        onContainsDragChanged: AgentDropState.setTargeted(chip.agent.id, containsDrag)
        onDropped: taken = chip.row.drop(this, chip.agent.id)
    }
}
