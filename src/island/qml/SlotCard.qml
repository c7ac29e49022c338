// The place of another subsystem's card in the Now tab, at the height its content will have,
// until that subsystem brings its own view.
import QtQuick
import Tulo.Style

Rectangle {
    id: card
    radius: 14
    color: Look.card
    border.width: 0.8
    border.color: Look.line

    Text {
        anchors.left: parent.left
        anchors.leftMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        text: "Not available yet"
        textFormat: Text.PlainText
        color: Look.dim
        font: UiFont.font(11.5, Font.DemiBold)
    }
}
