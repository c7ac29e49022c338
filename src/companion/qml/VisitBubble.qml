// The visit's speech bubble: two lines of plain text in a black capsule edged in the visitor's
// colour, at its natural width but never wider than the strip (longer lines end in an ellipsis).
import QtQuick
import Tulo.Style

Rectangle {
    id: bubble
    required property string line
    required property string sub
    required property color tint
    property real maxWidth: 10000
    readonly property real textRoom: Math.max(0, maxWidth - 28)

    width: Math.min(Math.max(first.width, second.width) + 28, maxWidth)
    height: first.height + 1 + second.height + 12
    radius: height / 2
    color: Qt.rgba(0, 0, 0, 0.9)
    border.width: 1
    border.color: Qt.rgba(tint.r, tint.g, tint.b, 0.6)

    Text {
        id: first
        objectName: "bubbleLine"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 6
        width: Math.min(implicitWidth, bubble.textRoom)
        text: bubble.line
        textFormat: Text.PlainText
        maximumLineCount: 1
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignHCenter
        color: "white"
        font: UiFont.font(12.5, Font.DemiBold)
    }
    Text {
        id: second
        objectName: "bubbleSub"
        anchors.horizontalCenter: parent.horizontalCenter
        y: first.y + first.height + 1
        width: Math.min(implicitWidth, bubble.textRoom)
        text: bubble.sub
        textFormat: Text.PlainText
        maximumLineCount: 1
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignHCenter
        color: Qt.rgba(1, 1, 1, 0.65)
        font: UiFont.font(10.5)
    }
}
