// One frozen desk's card: its name and age, the icons of its first apps, the counts line, and
// Resume and Update; a right click offers Rename… and Delete. Names are outside text: plain,
// one line, elided, while the age always shows whole.
import QtQuick
import Tulo.Island
import Tulo.Style

Rectangle {
    id: tile
    required property var card
    required property DesksModel desks
    objectName: "deskTile"

    width: 206
    height: column.implicitHeight + 22
    radius: 16
    color: Look.card
    border.color: Look.line
    border.width: 1

    Column {
        id: column
        x: 11
        y: 11
        width: tile.width - 22
        spacing: 6

        Item {
            width: column.width
            height: Math.max(name.implicitHeight, ago.implicitHeight)
            Text {
                id: name
                objectName: "deskName"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(0, Math.min(implicitWidth, parent.width - ago.implicitWidth - 4))
                text: tile.card.name
                textFormat: Text.PlainText
                maximumLineCount: 1
                elide: Text.ElideRight
                color: "white"
                font: UiFont.font(13.5, Font.DemiBold)
            }
            Text {
                id: ago
                objectName: "deskAgo"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: tile.card.ago
                textFormat: Text.PlainText
                color: Look.faint
                font: UiFont.font(10.5)
            }
        }

        // The band keeps its 20 points also when no icon can be shown.
        Item {
            width: column.width
            height: 20
            Row {
                objectName: "deskIcons"
                height: 20
                spacing: -4
                Repeater {
                    model: tile.card.icons
                    ImageItem {
                        required property string modelData
                        width: 20
                        height: 20
                        image: tile.desks.icon(modelData)
                    }
                }
            }
        }

        Text {
            objectName: "deskSummary"
            width: column.width
            text: tile.card.summary
            textFormat: Text.PlainText
            maximumLineCount: 1
            elide: Text.ElideRight
            color: Look.dim
            font: UiFont.font(11)
        }

        Row {
            spacing: 6
            Pill {
                objectName: "resumeButton"
                text: "Resume"
                primary: true
                onClicked: tile.desks.resume(tile.card.id)
            }
            Pill {
                id: update
                objectName: "updateButton"
                text: "Update"
                onClicked: tile.desks.update(tile.card.id)
                HoverHandler {
                    onHoveredChanged: ToolTips.hover(update, tile.card.updateTooltip, hovered)
                }
            }
        }
    }

    PopupMenu {
        id: menu
        onChosen: (row) => tile.desks.choose(tile.card.id, row)
    }
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: menu.popup(tile.desks.menu)
    }
}
