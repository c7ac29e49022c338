// "File under…": a capsule button whose menu (a window of its own) opens under it.
import QtQuick
import Tulo.Island
import Tulo.Style

Rectangle {
    id: button
    objectName: "fileUnder"
    signal open(var button)

    implicitWidth: Math.ceil(content.implicitWidth + 24)
    implicitHeight: 30
    width: implicitWidth
    height: implicitHeight
    radius: height / 2
    color: Qt.rgba(1, 1, 1, 0.11)
    Row {
        id: content
        anchors.centerIn: parent
        spacing: 5
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: Symbols.glyph("folder")
            font.family: Symbols.family
            font.pixelSize: 14
            color: Qt.rgba(1, 1, 1, 0.92)
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "File under…"
            textFormat: Text.PlainText
            color: Qt.rgba(1, 1, 1, 0.92)
            font: UiFont.font(12, Font.DemiBold)
        }
    }
    MouseArea {
        anchors.fill: parent
        onClicked: button.open(button)
    }
}
