// A round button: its symbol in black, 28 by 28, on a white disc that dims while pressed; the
// whole disc takes the press.
import QtQuick
import Tulo.Style

Item {
    id: button
    property string symbol
    signal clicked()

    width: 28
    height: 28

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: Qt.rgba(1, 1, 1, area.pressed ? 0.7 : 1)
    }
    Text {
        anchors.centerIn: parent
        text: Symbols.glyph(button.symbol)
        textFormat: Text.PlainText
        color: "black"
        font.family: Symbols.family
        font.pixelSize: 14
        font.bold: true
    }
    MouseArea {
        id: area
        anchors.fill: parent
        onClicked: button.clicked()
    }
}
