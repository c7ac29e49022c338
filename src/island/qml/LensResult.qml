// The text read from a picture or PDF: selectable, scrolling within 64 points, with its copy
// button. Always plain text.
import QtQuick
import Tulo.Island
import Tulo.Style

Rectangle {
    id: result
    objectName: "lensResult"
    property string text
    signal copy()

    height: 64 + 16
    radius: 10
    color: Look.card

    // A Flickable of its own rather than the controls' scroll view: that one module would load
    // the whole control set and its styles into the app for this one box.
    Flickable {
        id: scroll
        x: 8
        y: 8
        width: result.width - 16 - copyButton.width - 8
        height: 64
        clip: true
        contentWidth: width
        contentHeight: lensText.height
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.StopAtBounds
        TextEdit {
            id: lensText
            objectName: "lensText"
            width: scroll.width - 6
            text: result.text
            textFormat: TextEdit.PlainText
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            color: Qt.rgba(1, 1, 1, 0.85)
            selectionColor: Look.accent
            font: UiFont.font(11.5)
        }
    }
    // Where the scroll stands, shown only when the text is longer than the box.
    Rectangle {
        objectName: "lensScrollBar"
        visible: scroll.contentHeight > scroll.height
        x: scroll.x + scroll.width - width
        y: scroll.y + scroll.visibleArea.yPosition * scroll.height
        width: 3
        height: Math.max(8, scroll.visibleArea.heightRatio * scroll.height)
        radius: 1.5
        color: Qt.rgba(1, 1, 1, 0.35)
    }
    Pill {
        id: copyButton
        objectName: "copyText"
        x: result.width - width - 8
        y: 8
        text: "Copy text"
        primary: true
        onClicked: result.copy()
    }
}
