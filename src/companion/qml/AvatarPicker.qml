import QtQuick
import Tulo.Companion

// The row of character tiles, 4 points of room on every side.
Item {
    id: picker
    required property AvatarPick model

    implicitWidth: row.implicitWidth + 8
    implicitHeight: row.implicitHeight + 8

    Row {
        id: row
        x: 4
        y: 4
        spacing: 10
        Repeater {
            model: picker.model.avatars
            AvatarTile {
                required property string modelData
                avatar: modelData
                model: picker.model
                anchors.verticalCenter: parent ? parent.verticalCenter : undefined
            }
        }
    }
}
