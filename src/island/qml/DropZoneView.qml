// The drop zone: while a drag is on the way, the prompt to drop it on the notch (the symbol
// fills and grows and the title changes while it is over the island), and with the AI switch on,
// the services to give it to instead.
import QtQuick
import QtQuick.Layouts
import Tulo.Island
import Tulo.Style

Column {
    id: zone
    required property var hub
    spacing: 0

    DropZoneModel {
        id: drop
        hub: zone.hub
    }

    Item {
        width: zone.width
        height: drop.spacerHeight
    }

    RowLayout {
        objectName: "dropRow"
        x: 22
        width: zone.width - 44
        height: Math.max(0, zone.height - drop.spacerHeight)
        spacing: 12

        Text {
            objectName: "dropSymbol"
            text: Symbols.glyph(drop.symbol)
            textFormat: Text.PlainText
            color: zone.hub.accent
            font.family: Symbols.family
            font.pixelSize: 22
            font.weight: Font.DemiBold
            scale: drop.symbolScale
            Behavior on scale { NumberAnimation { duration: drop.duration; easing: drop.easing } }
        }
        Column {
            spacing: 2
            Text {
                objectName: "dropTitle"
                text: drop.title
                textFormat: Text.PlainText
                color: "white"
                font: UiFont.font(14, Font.DemiBold)
            }
            Text {
                objectName: "dropLine"
                text: drop.line
                textFormat: Text.PlainText
                color: Look.dim
                font: UiFont.font(11.5)
            }
        }
        Item {
            Layout.fillWidth: true
            Layout.minimumWidth: 0
        }
        Text {
            objectName: "dropAgentsLabel"
            visible: drop.showAgents
            text: drop.agentsLabel
            textFormat: Text.PlainText
            color: Look.faint
            font: UiFont.font(11)
        }
        Repeater {
            model: drop.showAgents ? drop.chips : []
            AgentDropChip {
                required property var modelData
                required property int index
                objectName: "dropChip" + index
                agent: modelData
                zone: drop
            }
        }
    }
}
