// The listening view's level meter: one capsule per recent level, oldest on the left.
import QtQuick

Item {
    id: wave
    property var bars: []

    Row {
        objectName: "waveBars"
        anchors.verticalCenter: parent.verticalCenter
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 2
        Repeater {
            model: wave.bars.length
            Rectangle {
                required property int index
                anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                width: 2.2
                radius: width / 2
                height: wave.bars[index] || 2.5
                color: Qt.rgba(1, 1, 1, 0.85)
                Behavior on height { NumberAnimation { duration: 80; easing.type: Easing.Linear } }
            }
        }
    }
}
