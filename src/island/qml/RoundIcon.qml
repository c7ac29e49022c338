// A round button holding one symbol: on a faint disc with a light edge, or, `filled`, black on
// a disc of the tint without an edge.
import QtQuick
import Tulo.Style

Item {
    id: icon
    property string symbol
    property color tint: "white"
    property bool filled: false
    property real size: 30
    signal clicked()

    readonly property color symbolColor: filled ? "black" : tint

    implicitWidth: size
    implicitHeight: size

    Rectangle {
        id: disc
        anchors.fill: parent
        radius: width / 2
        color: icon.filled ? icon.tint : Qt.rgba(1, 1, 1, 0.1)
        border.width: 0.8
        border.color: Qt.rgba(1, 1, 1, icon.filled ? 0 : 0.14)
    }

    Text {
        anchors.centerIn: parent
        text: Symbols.glyph(icon.symbol)
        textFormat: Text.PlainText
        color: icon.symbolColor
        font.family: Symbols.family
        // The symbol at 0.42 of the button; the icon font draws a little smaller than its size.
        font.pixelSize: Math.round(icon.size * 0.42 * 1.15)
    }

    // The hit area reaches 4 points past the circle on every side.
    MouseArea {
        anchors.fill: parent
        anchors.margins: -4
        onClicked: icon.clicked()
    }
}
