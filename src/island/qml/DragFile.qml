// Makes its content a drag source for one file: dragging anywhere on it drags the file out.
import QtQuick
import Tulo.Island

FileDragSource {
    id: drag
    // The file's path or URL; empty leaves the content as it is, taking no press.
    property string file: ""
    default property alias content: holder.data

    url: file === "" ? "" : (file.startsWith("file:") ? file : "file://" + encodeURI(file))

    Item {
        id: holder
        anchors.fill: parent
    }
}
