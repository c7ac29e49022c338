// The clipboard history at the top of the Tray tab: a header and a sideways line of numbered
// tiles, newest first. Draws nothing at all while the history is empty.
import QtQuick
import Tulo.Island
import Tulo.Style

Column {
    id: row
    // The history: its entries in `clips.clips`, its operations called by entry id.
    property var clips: null
    readonly property bool shown: clips !== null && !clips.empty

    visible: shown
    height: shown ? implicitHeight : 0
    spacing: 6

    Item {
        width: row.width
        height: Math.max(heading.implicitHeight, clear.implicitHeight)
        Row {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            Text {
                id: heading
                text: "Copied"
                textFormat: Text.PlainText
                color: Look.dim
                font: UiFont.font(11, Font.DemiBold)
            }
            Text {
                anchors.baseline: heading.baseline
                text: "tap to copy again · ⌃⌥P"
                textFormat: Text.PlainText
                color: Look.faint
                font: UiFont.font(10.5)
            }
        }
        Text {
            id: clear
            objectName: "clipsClear"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: "Clear"
            textFormat: Text.PlainText
            color: Look.faint
            font: UiFont.font(10.5, Font.Medium)
            TapHandler { onTapped: row.clips.clearAll() }
        }
    }

    ListView {
        id: tiles
        objectName: "clipTiles"
        width: row.width
        height: 46
        orientation: ListView.Horizontal
        spacing: 8
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: row.clips ? row.clips.clips : null
        delegate: ClipTile {
            required property string clipId
            required property string kind
            required property string title
            required property string tooltip
            required property url imageUrl
            required property string firstFile
            required property int number
            clips: row.clips
            entryId: clipId
            entryKind: kind
            entryTitle: title
            entryTooltip: tooltip
            picture: imageUrl
            file: firstFile
            place: number
        }
    }
}
