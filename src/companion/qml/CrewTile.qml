import QtQuick
import Tulo.Companion
import Tulo.Island
import Tulo.Style

// One member on the crew's card: the buddy's face with the crown or the place for the first
// three, the name (or "You") and today's time; the user's own tile is tinted in their colour.
// Hovering shows the member's name, buddy, week and streak.
Rectangle {
    id: tileView
    required property var tile
    objectName: "crewTile"
    width: Math.max(96, row.implicitWidth + 16)
    height: row.implicitHeight + 10
    radius: 10
    color: tileView.tile.fill

    Row {
        id: row
        x: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 7

        Item {
            width: 28
            height: 26
            anchors.verticalCenter: parent.verticalCenter
            AvatarView {
                anchors.centerIn: parent
                width: implicitWidth
                height: implicitHeight
                avatar: tileView.tile.avatar
                size: 20
                blink: false
            }
            Text {
                objectName: "crewBadge"
                visible: text !== ""
                x: -2
                y: -4
                text: tileView.tile.badge
                textFormat: Text.PlainText
                color: "white"
                // The crown comes from the colour emoji font, by fallback.
                font: UiFont.font(tileView.tile.rank === 1 ? 9 : 8.5, Font.Bold)
            }
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            Text {
                objectName: "crewName"
                width: Math.min(implicitWidth, 140)
                text: tileView.tile.name
                textFormat: Text.PlainText
                maximumLineCount: 1
                elide: Text.ElideRight
                color: "white"
                font: UiFont.font(11, Font.DemiBold)
            }
            Text {
                objectName: "crewTime"
                text: tileView.tile.time
                textFormat: Text.PlainText
                color: tileView.tile.timeColor
                font: UiFont.font(10.5)
            }
        }
    }

    HoverHandler {
        onHoveredChanged: ToolTips.hover(tileView, tileView.tile.tooltip, hovered)
    }
}
