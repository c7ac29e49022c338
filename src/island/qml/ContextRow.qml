// The front app: "For" its name (or "For any app"), the button that asks for key presses while
// they are not allowed, and its quick actions. Labels come from outside (setup codes, pinned
// shortcuts): plain text on one line.
import QtQuick
import Tulo.Island
import Tulo.Style

Column {
    id: row
    required property NowModel model
    spacing: 7

    Item {
        width: row.width
        height: Math.max(header.implicitHeight, allow.visible ? allow.implicitHeight : 0, 16)
        Row {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6
            ImageItem {
                anchors.verticalCenter: parent.verticalCenter
                visible: row.model.hasIcon
                width: 16
                height: 16
                image: row.model.icon
            }
            Text {
                id: header
                objectName: "contextHeader"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, row.width - (allow.visible ? allow.width + 12 : 0) - 22)
                text: row.model.header
                textFormat: Text.PlainText
                maximumLineCount: 1
                elide: Text.ElideRight
                color: Look.dim
                font: UiFont.font(11.5, Font.DemiBold)
            }
        }
        Pill {
            id: allow
            objectName: "allowKeys"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            visible: !row.model.trusted
            text: "Allow key presses"
            onClicked: row.model.askForAccess()
        }
    }

    Row {
        objectName: "contextActions"
        spacing: 7
        visible: row.model.actions.length > 0
        Repeater {
            model: row.model.actions
            LabelPill {
                required property int index
                required property var modelData
                big: true
                primary: modelData.primary
                symbol: modelData.symbol
                label: modelData.label
                maxWidth: (row.width - 7 * (row.model.actions.length - 1)) / row.model.actions.length
                onClicked: row.model.runAction(index)
            }
        }
    }
}
