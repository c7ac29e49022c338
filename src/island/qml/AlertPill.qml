// One button of an alert: the style kit's pill. Until the style kit's pill is there, a plain
// button of the same size stands in, so an alert never loses its actions.
import QtQuick
import Tulo.Island
import Tulo.Style

Item {
    id: slot
    property string title
    property bool primary: false
    property bool hasTint: false
    property color tint: "white"
    signal clicked()

    readonly property bool standIn: pill.status === Loader.Error
    implicitWidth: standIn ? label.implicitWidth + 24 : (pill.item ? pill.item.implicitWidth : 0)
    implicitHeight: standIn ? 30 : (pill.item ? pill.item.implicitHeight : 30)
    width: implicitWidth
    height: implicitHeight

    Loader {
        id: pill
        anchors.fill: parent
        source: "AlertPillButton.qml"
        onLoaded: {
            item.text = Qt.binding(() => slot.title)
            item.primary = Qt.binding(() => slot.primary)
            item.tint = Qt.binding(() => slot.hasTint ? slot.tint : undefined)
            item.clicked.connect(slot.clicked)
        }
    }

    Rectangle {
        anchors.fill: parent
        visible: slot.standIn
        radius: 10
        color: slot.primary ? (slot.hasTint ? slot.tint : "white") : Qt.rgba(1, 1, 1, 0.1)
        border.width: slot.primary ? 0 : 0.8
        border.color: Qt.rgba(1, 1, 1, 0.18)
        Text {
            id: label
            anchors.centerIn: parent
            text: slot.title
            textFormat: Text.PlainText
            color: slot.primary ? "black" : Qt.rgba(1, 1, 1, 0.92)
            font: UiFont.font(12, Font.DemiBold)
        }
        MouseArea {
            anchors.fill: parent
            onClicked: slot.clicked()
        }
    }
}
