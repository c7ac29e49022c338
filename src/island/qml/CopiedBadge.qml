// Over a tile for a moment after a pick: "Copied" with a check mark, fading in and out.
import QtQuick
import Tulo.Island
import Tulo.Style

Rectangle {
    id: badge
    property bool shown: false
    color: Qt.rgba(0, 0, 0, 0.72)
    opacity: shown ? 1 : 0
    visible: opacity > 0
    Behavior on opacity { NumberAnimation { duration: 180 } }

    Row {
        anchors.centerIn: parent
        spacing: 4
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: Symbols.glyph("checkmark")
            font.family: Symbols.family
            font.pixelSize: 10
            font.bold: true
            color: "white"
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "Copied"
            textFormat: Text.PlainText
            color: "white"
            font: UiFont.font(11, Font.DemiBold)
        }
    }
}
