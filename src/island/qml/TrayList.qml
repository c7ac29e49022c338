// The list of kept things: the clipboard history, the desk filter chips with "Capture", and one
// of the hint line, the introduction or the tile row (new arrivals first, then kept items).
import QtQuick
import Tulo.Island
import Tulo.Style

Column {
    id: list
    required property var hub
    property var store: null
    spacing: 9

    TrayModel {
        id: trayModel
        hub: list.hub
        store: list.store
    }

    ClipRow {
        objectName: "clipRow"
        width: list.width
        clips: PanelSlots.clips
    }

    Item {
        objectName: "chipRow"
        width: list.width
        height: Math.max(chips.implicitHeight, capture.implicitHeight)
        Row {
            id: chips
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6
            TabStyle {
                objectName: "chipAll"
                text: "All"
                on: trayModel.allOn
                onClicked: trayModel.showAll()
            }
            Repeater {
                model: trayModel.chips
                TabStyle {
                    required property var modelData
                    required property int index
                    objectName: "chip" + index
                    text: modelData.title
                    on: modelData.on
                    onClicked: trayModel.showDesk(modelData.id)
                }
            }
        }
        SymbolPill {
            id: capture
            objectName: "captureButton"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: "Capture"
            symbol: "plus"
            tooltip: trayModel.captureTooltip
            onClicked: trayModel.captureNow()
        }
    }

    Text {
        objectName: "trayHint"
        visible: trayModel.content === 0
        width: list.width
        text: "Drag anything onto the notch to keep it here, on every desktop."
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: Look.dim
        font: UiFont.font(12)
    }

    Column {
        objectName: "trayIntro"
        visible: trayModel.content === 1
        width: list.width
        spacing: 4
        topPadding: 6
        Text {
            width: parent.width
            text: "Drag anything onto the notch: a PDF, a link, an image, some text."
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: "white"
            font: UiFont.font(13, Font.Medium)
        }
        Text {
            width: parent.width
            text: "It stays here on every desktop and Space, ready to drag into a chat, an email or an upload box. Nothing is moved."
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Look.dim
            font: UiFont.font(12)
        }
    }

    Flickable {
        id: strip
        objectName: "tileRow"
        visible: trayModel.content === 2
        width: list.width
        // Tall enough for an arrival's tile with its "Keep" button, plus 2 points above and below.
        height: tiles.lineHeight + 4
        contentWidth: tiles.width
        contentHeight: height
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        // Every tile is built (at most 200 kept items and three arrivals), keyed by its id.
        Row {
            id: tiles
            readonly property real lineHeight: 132
            y: 2
            height: lineHeight
            spacing: 10
            Repeater {
                model: trayModel.tiles
                delegate: Loader {
                    id: cell
                    required property string key
                    required property bool arrival
                    required property string title
                    required property string subtitle
                    required property string symbol
                    required property string text
                    required property bool textual
                    required property string path
                    required property bool image
                    required property bool exists
                    y: (tiles.lineHeight - height) / 2
                    sourceComponent: arrival ? arrivalTile : itemTile
                    Component {
                        id: arrivalTile
                        ArrivalTile {
                            tray: trayModel
                            key: cell.key
                            title: cell.title
                            symbol: cell.symbol
                            path: cell.path
                            image: cell.image
                        }
                    }
                    Component {
                        id: itemTile
                        ItemTile {
                            tray: trayModel
                            key: cell.key
                            title: cell.title
                            subtitle: cell.subtitle
                            symbol: cell.symbol
                            text: cell.text
                            textual: cell.textual
                            path: cell.path
                            image: cell.image
                            exists: cell.exists
                        }
                    }
                }
            }
        }
        // A wheel turned over the row scrolls it sideways.
        WheelHandler {
            orientation: Qt.Vertical
            property: "contentX"
            rotationScale: -1
            onWheel: strip.returnToBounds()
        }
    }
}
