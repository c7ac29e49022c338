// One button of an alert: the style kit's pill, loaded when it is there.
import QtQuick
import Tulo.Island

Item {
    id: slot
    property string title
    property bool primary: false
    property bool hasTint: false
    property color tint: "white"
    signal clicked()

    implicitWidth: pill.item ? pill.item.implicitWidth : 0
    implicitHeight: pill.item ? pill.item.implicitHeight : 30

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
}
