// The pill-shaped button of every panel: `primary` is the filled main choice with dark text
// (filled with `tint`, white when it is unset); any other is a faint glassy pill with white
// text. `big` is the larger size; `wide` stretches it across a layout's width.
import QtQuick
import QtQuick.Layouts
import Tulo.Island
import Tulo.Style

Item {
    id: pill
    property string text
    property bool primary: false
    property var tint: undefined
    property bool wide: false
    property bool big: false
    readonly property bool pressed: area.pressed
    signal clicked()

    readonly property bool hasTint: tint !== undefined && tint !== null
    readonly property color fill: hasTint ? tint : "white"
    readonly property real padding: big ? 14 : 12
    readonly property real minHeight: big ? 36 : 30
    readonly property real radius: big ? 12 : 10
    readonly property color textColor: primary ? "black" : Qt.rgba(1, 1, 1, 0.92)
    readonly property real brighten: pressed ? 0.08 : 0

    implicitWidth: Math.ceil(label.implicitWidth + 2 * padding)
    implicitHeight: Math.max(minHeight, Math.ceil(label.implicitHeight))
    Layout.fillWidth: wide

    // Pressing shrinks it a little, on the pressed-state spring (0.25 s, damping 0.7).
    scale: pressed ? 0.94 : 1
    Behavior on scale { NumberAnimation { duration: face.pressDuration; easing: face.pressEasing } }

    PillFace {
        id: face
        anchors.fill: parent
        primary: pill.primary
        fill: pill.fill
        radius: pill.radius
        brighten: pill.brighten
    }

    Text {
        id: label
        anchors.centerIn: parent
        width: Math.min(implicitWidth, pill.width - 2 * pill.padding)
        text: pill.text
        textFormat: Text.PlainText
        maximumLineCount: 1
        elide: Text.ElideRight
        color: Qt.rgba(Math.min(pill.textColor.r + pill.brighten, 1), Math.min(pill.textColor.g + pill.brighten, 1),
                       Math.min(pill.textColor.b + pill.brighten, 1), pill.textColor.a)
        font: UiFont.font(pill.big ? 13 : 12, Font.DemiBold)
    }

    // The hit area is the pill itself: a wider one took presses from a drag source around it
    // (the alert row, which drags its file out from anywhere between its buttons).
    MouseArea {
        id: area
        anchors.fill: parent
        onClicked: pill.clicked()
    }
}
