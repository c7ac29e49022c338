// Stand-in for the dancing buddy until the music views land: a small dot of its size.
import QtQuick

Item {
    property real size: 18
    width: size
    height: size
    Rectangle {
        anchors.centerIn: parent
        width: parent.size * 0.6
        height: width
        radius: width / 2
        color: "white"
        opacity: 0.8
    }
}
