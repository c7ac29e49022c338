// A pill of the style kit with a symbol before its label and an optional faint hint after it.
// The label is outside text: plain, one line, elided past `maxLabel`.
import QtQuick
import Tulo.Island
import Tulo.Style

Pill {
    id: pill
    property string symbol
    property string label
    property string hint
    property real maxLabel: 150
    // The whole pill's widest, so a row of them can share its width.
    property real maxWidth: Infinity
    readonly property real others: (sym.visible ? sym.implicitWidth + content.spacing : 0)
                                   + (hintText.visible ? hintText.implicitWidth + content.spacing : 0)

    text: ""
    implicitWidth: Math.ceil(content.implicitWidth + 2 * padding)

    Row {
        id: content
        anchors.centerIn: parent
        spacing: 6
        readonly property color ink: pill.primary ? "black" : Qt.rgba(1, 1, 1, 0.92)
        Text {
            id: sym
            anchors.verticalCenter: parent.verticalCenter
            visible: pill.symbol !== ""
            text: Symbols.glyph(pill.symbol)
            textFormat: Text.PlainText
            color: content.ink
            font.family: Symbols.family
            font.pixelSize: 14
        }
        Text {
            objectName: "pillLabel"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(0, Math.min(implicitWidth, pill.maxLabel, pill.maxWidth - 2 * pill.padding - pill.others))
            text: pill.label
            textFormat: Text.PlainText
            maximumLineCount: 1
            elide: Text.ElideRight
            color: content.ink
            font: UiFont.font(11.5, Font.DemiBold)
        }
        Text {
            id: hintText
            objectName: "pillHint"
            anchors.verticalCenter: parent.verticalCenter
            visible: pill.hint !== ""
            text: pill.hint
            textFormat: Text.PlainText
            color: Look.faint
            font: UiFont.font(10.5)
        }
    }
}
