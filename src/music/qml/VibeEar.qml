// The dancing buddy in a frame of its size + 10 by its size + 8; the drawing overflows it.
import QtQuick
import Tulo.Music

Item {
    id: ear
    property var views
    property real size: 18
    implicitWidth: size + 10
    implicitHeight: size + 8

    TuloVibe {
        objectName: "tuloVibe"
        anchors.centerIn: parent
        width: implicitWidth
        height: implicitHeight
        size: ear.size
        views: ear.views
    }
}
