// One value of the fit card: its name, minus, the value as a whole number, plus.
import QtQuick
import QtQuick.Layouts
import Tulo.Island
import Tulo.Style

RowLayout {
    id: line
    required property string label
    required property real value
    // The value as printed by the calibration (rounded in C++, halves away from zero).
    required property string shown
    signal change(real step)

    spacing: 6

    Text {
        text: line.label
        textFormat: Text.PlainText
        color: "white"
        font: UiFont.font(12, Font.Normal)
        Layout.preferredWidth: 70
        Layout.alignment: Qt.AlignVCenter | Qt.AlignLeft
    }
    RoundIcon {
        objectName: "minus"
        symbol: "minus"
        size: 24
        Layout.alignment: Qt.AlignVCenter
        onClicked: line.change(-1)
    }
    Text {
        objectName: "value"
        text: line.shown
        textFormat: Text.PlainText
        color: "white"
        horizontalAlignment: Text.AlignHCenter
        font: UiFont.font(12, Font.DemiBold)
        Layout.preferredWidth: 34
        Layout.alignment: Qt.AlignVCenter
    }
    RoundIcon {
        objectName: "plus"
        symbol: "plus"
        size: 24
        Layout.alignment: Qt.AlignVCenter
        onClicked: line.change(1)
    }
}
