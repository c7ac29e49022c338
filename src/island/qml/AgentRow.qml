// The Now tab's "Your AIs" row: a header with its hint, then one chip per offered AI service.
import QtQuick
import Tulo.Island
import Tulo.Style

Column {
    id: row
    objectName: "AgentRow"
    required property var hub
    spacing: 7

    AgentRowModel {
        id: rowModel
        hub: row.hub
    }

    // The header and the 40-point chips fill the 64 points the island's sizing gives the row.
    Item {
        width: row.width
        height: 17
        Text {
            id: heading
            objectName: "agentHeading"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            text: rowModel.title
            textFormat: Text.PlainText
            color: Look.dim
            font: UiFont.font(11.5, Font.DemiBold)
        }
        Text {
            id: hint
            objectName: "agentHint"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, parent.width - heading.implicitWidth - 12)
            horizontalAlignment: Text.AlignRight
            text: rowModel.hint
            textFormat: Text.PlainText
            maximumLineCount: 1
            elide: Text.ElideRight
            color: Look.faint
            font: UiFont.font(11, Font.Normal)
        }
    }

    Row {
        objectName: "agentChips"
        spacing: 7
        Repeater {
            model: rowModel.chips
            AgentChip {
                required property var modelData
                agent: modelData
                row: rowModel
            }
        }
    }
}
