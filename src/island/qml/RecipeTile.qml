// One recipe of the strip: its symbol over its name. Lit, it turns into an accent-coloured block
// with black text, a little larger, moving on the spring the hub gives the finger's tile.
import QtQuick
import Tulo.Style

Item {
    id: tile
    property string name
    property string symbol
    property bool lit: false
    property bool clickable: true
    property var easing
    property int duration: 0
    signal clicked()

    // Where the fill is heading; the drawn one follows on the spring.
    readonly property color fill: lit ? Look.accent : Qt.rgba(1, 1, 1, 0.09)

    implicitHeight: Math.max(58, content.implicitHeight)
    height: implicitHeight
    scale: lit ? 1.06 : 1
    Behavior on scale { NumberAnimation { duration: tile.duration; easing: tile.easing } }

    Rectangle {
        objectName: "tileFill"
        anchors.fill: parent
        radius: 16
        color: tile.fill
        Behavior on color { ColorAnimation { duration: tile.duration; easing: tile.easing } }
    }

    Column {
        id: content
        anchors.centerIn: parent
        width: tile.width - 12
        spacing: 5
        readonly property color ink: tile.lit ? "black" : "white"
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: Symbols.glyph(tile.symbol)
            textFormat: Text.PlainText
            color: content.ink
            font.family: Symbols.family
            font.pixelSize: 18
            font.weight: Font.DemiBold
        }
        Text {
            objectName: "tileName"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(implicitWidth, content.width)
            text: tile.name
            textFormat: Text.PlainText
            maximumLineCount: 1
            elide: Text.ElideRight
            color: content.ink
            font: UiFont.font(12, Font.DemiBold)
        }
    }

    MouseArea {
        objectName: "tileArea"
        anchors.fill: parent
        enabled: tile.clickable
        onClicked: tile.clicked()
    }
}
