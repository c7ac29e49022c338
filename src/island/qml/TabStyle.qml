// A tab button (also the tray's filter chips): a capsule that is lit when `on`, its label at
// its natural width; a pressed tab looks like a released one. Clicks a little outside the
// capsule still count.
import QtQuick
import Tulo.Style

Item {
    id: tab
    property string text
    property bool on: false
    signal clicked()

    implicitWidth: Math.ceil(label.implicitWidth + 22)
    implicitHeight: Math.max(24, Math.ceil(label.implicitHeight))

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: tab.on ? Qt.rgba(1, 1, 1, 0.14) : "transparent"
        border.width: 0.8
        border.color: Qt.rgba(1, 1, 1, tab.on ? 0.2 : 0)
    }

    Text {
        id: label
        anchors.centerIn: parent
        text: tab.text
        textFormat: Text.PlainText
        color: tab.on ? "white" : Qt.rgba(1, 1, 1, 0.5)
        font: UiFont.font(12, Font.DemiBold)
    }

    MouseArea {
        anchors.fill: parent
        anchors.margins: -5
        onClicked: tab.clicked()
    }
}
