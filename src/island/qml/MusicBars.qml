// Stand-in for the level bars until the music views land: still bars of the right size.
import QtQuick

Row {
    property int count: 4
    property real barHeight: 14
    spacing: 2
    height: barHeight
    Repeater {
        model: parent.count
        Rectangle {
            required property int index
            width: 2.5
            height: parent.barHeight * (0.4 + 0.15 * index)
            anchors.bottom: parent.bottom
            radius: 1.25
            color: "white"
            opacity: 0.8
        }
    }
}
