import QtQuick
import Tulo.Companion
import Tulo.Style

// One character: its face on a black chip, its name and blurb; a tap picks it.
Item {
    id: tile
    required property string avatar
    required property AvatarPick model
    readonly property bool selected: model.pick === avatar

    width: 70
    implicitHeight: column.implicitHeight

    Column {
        id: column
        width: 70
        spacing: 6

        Rectangle {
            id: chip
            objectName: "chip"
            width: 56
            height: 50
            anchors.horizontalCenter: parent.horizontalCenter
            radius: 12
            color: "black"
            AvatarView {
                anchors.centerIn: parent
                width: implicitWidth
                height: implicitHeight
                avatar: tile.avatar
                size: 34
            }
            Rectangle {
                objectName: "ring"
                anchors.fill: parent
                radius: 12
                color: "transparent"
                border.width: tile.selected ? 2 : 1
                border.color: tile.selected ? tile.model.tint(tile.avatar) : Qt.rgba(1, 1, 1, 0.12)
            }
        }
        Text {
            objectName: "name"
            width: 70
            horizontalAlignment: Text.AlignHCenter
            textFormat: Text.PlainText
            text: tile.model.defaultName(tile.avatar)
            font: UiFont.font(11.5, tile.selected ? Font.DemiBold : Font.Normal)
            // One line each, so the row fits the naming dialog's 96 points.
            lineHeightMode: Text.FixedHeight
            lineHeight: 14
            height: 14
            color: "white"
        }
        Text {
            objectName: "blurb"
            width: 70
            horizontalAlignment: Text.AlignHCenter
            textFormat: Text.PlainText
            text: tile.model.blurb(tile.avatar)
            font: UiFont.font(9.5, Font.Normal)
            lineHeightMode: Text.FixedHeight
            lineHeight: 12
            height: 12
            color: Qt.rgba(1, 1, 1, 0.6)
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }

    MouseArea {
        anchors.fill: parent
        onClicked: tile.model.pick = tile.avatar
    }
}
