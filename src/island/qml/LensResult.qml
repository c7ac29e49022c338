// The text read from a picture or PDF: selectable, scrolling within 64 points, with its copy
// button. Always plain text.
import QtQuick
import QtQuick.Controls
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

    ScrollView {
        id: scroll
        x: 8
        y: 8
        width: result.width - 16 - copyButton.width - 8
        height: 64
        ScrollBar.vertical.policy: ScrollBar.AsNeeded
        TextEdit {
            objectName: "lensText"
            width: scroll.width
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
