// The picture of a kept thing (tiles, arrivals and the capture sheet): an image fills it, a file
// shows its icon with a margin, a text its first four lines, anything else its symbol in the
// accent. Callers give it its size.
import QtQuick
import Tulo.Island
import Tulo.Style

Item {
    id: thumb
    property string path
    property bool image: false
    property string symbol
    property string text
    property bool textual: false
    property real radius: 12

    Rectangle {
        anchors.fill: parent
        radius: thumb.radius
        color: Look.card
    }
    ThumbPicture {
        id: picture
        objectName: "thumbPicture"
        anchors.fill: parent
        path: thumb.path
        image: thumb.image
        radius: thumb.radius
        inset: 12
    }
    Text {
        objectName: "thumbText"
        visible: !picture.loaded && thumb.textual
        anchors.fill: parent
        anchors.margins: 8
        text: thumb.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        maximumLineCount: 4
        elide: Text.ElideRight
        verticalAlignment: Text.AlignTop
        color: Look.dim
        font: UiFont.font(10)
    }
    Text {
        objectName: "thumbSymbol"
        visible: !picture.loaded && !thumb.textual
        anchors.centerIn: parent
        text: Symbols.glyph(thumb.symbol)
        font.family: Symbols.family
        font.pixelSize: 22
        font.weight: Font.DemiBold
        color: Look.accent
    }
    Rectangle {
        anchors.fill: parent
        radius: thumb.radius
        color: "transparent"
        border.width: 1
        border.color: Look.line
    }
}
