// A new download or screenshot at the front of the row, marked "New": dragging carries the file,
// a click opens it, "Keep" keeps it in the tray. No menu, tooltip or dimming.
import QtQuick
import Tulo.Island
import Tulo.Style

Item {
    id: tile
    property var tray: null
    property string key
    property string title
    property string symbol
    property string path
    property bool image: false

    width: 112
    height: column.implicitHeight

    // Under the column, so that "Keep" takes its own clicks.
    TileArea {
        anchors.fill: parent
        menus: false
        onDragged: tile.tray.dragTile(tile.key)
        onOpened: tile.tray.openTile(tile.key)
    }
    Column {
        id: column
        width: tile.width
        spacing: 5
        Item {
            width: 112
            height: 72
            ArrivalThumb {
                anchors.fill: parent
                arrivalPath: tile.path
                arrivalImage: tile.image
                arrivalSymbol: tile.symbol
            }
            Rectangle {
                objectName: "newBadge"
                anchors.top: parent.top
                anchors.right: parent.right
                anchors.margins: 5
                width: badge.implicitWidth + 12
                height: badge.implicitHeight + 4
                radius: height / 2
                color: Look.accent
                Text {
                    id: badge
                    anchors.centerIn: parent
                    text: "New"
                    textFormat: Text.PlainText
                    color: "black"
                    font: UiFont.font(9.5, Font.Bold)
                }
            }
        }
        Text {
            objectName: "arrivalName"
            width: tile.width
            text: tile.title
            textFormat: Text.PlainText
            maximumLineCount: 1
            elide: Text.ElideMiddle
            color: "white"
            font: UiFont.font(11.5, Font.Medium)
        }
        Pill {
            objectName: "keepButton"
            text: "Keep"
            onClicked: tile.tray.keepArrival(tile.key)
        }
    }
}
