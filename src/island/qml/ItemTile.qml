// One kept thing: its picture, title and subtitle (the desk it is filed under, else its own).
// Dragging carries it into any app, a click opens it, a right click opens its menu (a window of
// its own). Dimmed while its file is gone.
import QtQuick
import Tulo.Island
import Tulo.Style

Item {
    id: tile
    property var tray: null
    property string key
    property string title
    property string subtitle
    property string symbol
    property string text
    property bool textual: false
    property string path
    property bool image: false
    property bool exists: true

    width: 112
    height: column.implicitHeight
    opacity: exists ? 1 : 0.45

    Column {
        id: column
        width: tile.width
        spacing: 5
        ItemThumb {
            width: 112
            height: 72
            path: tile.path
            image: tile.image
            symbol: tile.symbol
            text: tile.text
            textual: tile.textual
        }
        Text {
            objectName: "tileTitle"
            width: tile.width
            text: tile.title
            textFormat: Text.PlainText
            maximumLineCount: 1
            elide: Text.ElideMiddle
            color: "white"
            font: UiFont.font(11.5, Font.Medium)
        }
        Text {
            objectName: "tileSubtitle"
            width: tile.width
            text: tile.subtitle
            textFormat: Text.PlainText
            maximumLineCount: 1
            elide: Text.ElideRight
            color: Look.faint
            font: UiFont.font(10.5)
        }
    }

    TileArea {
        anchors.fill: parent
        tooltip: tile.tray ? tile.tray.tileTooltip : ""
        onDragged: tile.tray.dragTile(tile.key)
        onOpened: tile.tray.openTile(tile.key)
        onMenu: tile.tray.showMenu(tile.key)
    }
}
