// A default pill button with a symbol before its label, and a tooltip of the desktop's own.
import QtQuick
import Tulo.Island
import Tulo.Style

Item {
    id: pill
    property string text
    property string symbol
    property string tooltip
    property bool primary: false
    readonly property bool pressed: area.pressed
    signal clicked()

    implicitWidth: Math.ceil(content.implicitWidth + 24)
    implicitHeight: 30
    scale: pressed ? 0.94 : 1
    Behavior on scale { NumberAnimation { duration: face.pressDuration; easing: face.pressEasing } }

    PillFace {
        id: face
        anchors.fill: parent
        primary: pill.primary
        fill: "white"
        radius: 10
        brighten: pill.pressed ? 0.08 : 0
    }
    Row {
        id: content
        anchors.centerIn: parent
        spacing: 5
        Text {
            visible: pill.symbol !== ""
            anchors.verticalCenter: parent.verticalCenter
            text: Symbols.glyph(pill.symbol)
            font.family: Symbols.family
            font.pixelSize: 14
            color: pill.primary ? "black" : Qt.rgba(1, 1, 1, 0.92)
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: pill.text
            textFormat: Text.PlainText
            color: pill.primary ? "black" : Qt.rgba(1, 1, 1, 0.92)
            font: UiFont.font(12, Font.DemiBold)
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: pill.tooltip !== ""
        onClicked: pill.clicked()
        onContainsMouseChanged: if (pill.tooltip !== "") ToolTips.hover(pill, pill.tooltip, containsMouse)
    }
}
