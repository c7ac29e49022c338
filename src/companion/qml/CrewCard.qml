import QtQuick
import Tulo.Island
import Tulo.Style

// The first crew's leaderboard in the Now tab: its title and code with an Invite button, and the
// five members with the most minutes today as tiles. Names come from other people: plain text.
Item {
    id: card
    objectName: "crewCard"
    required property var model
    height: 70
    visible: card.model.shown

    Column {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 6

        Item {
            objectName: "crewHeader"
            width: parent.width
            height: Math.max(title.height, invite.height)
            Row {
                anchors.left: parent.left
                anchors.right: invite.left
                anchors.rightMargin: 6
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                clip: true
                Text {
                    id: title
                    objectName: "crewTitle"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, Math.max(0, parent.width - code.width - 6))
                    text: card.model.title
                    textFormat: Text.PlainText
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    color: Look.dim
                    font: UiFont.font(11.5, Font.DemiBold)
                }
                Text {
                    id: code
                    objectName: "crewCode"
                    anchors.verticalCenter: parent.verticalCenter
                    text: card.model.header
                    textFormat: Text.PlainText
                    maximumLineCount: 1
                    color: Look.faint
                    font: UiFont.font(10.5)
                }
            }
            Text {
                id: invite
                objectName: "inviteButton"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: "Invite"
                textFormat: Text.PlainText
                color: Look.faint
                font: UiFont.font(10.5, Font.Medium)
                MouseArea {
                    anchors.fill: parent
                    anchors.margins: -4
                    cursorShape: Qt.PointingHandCursor
                    onClicked: card.model.invite()
                }
            }
        }

        Row {
            objectName: "crewTiles"
            spacing: 8
            Repeater {
                model: card.model.tiles
                CrewTile {
                    required property var modelData
                    tile: modelData
                }
            }
        }
    }
}
