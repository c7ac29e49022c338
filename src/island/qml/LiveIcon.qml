// A live item's symbol: inside a progress ring, over a pulsing disc, or alone.
import QtQuick
import Tulo.Island
import Tulo.Style

Item {
    id: icon
    property var live

    implicitWidth: 22
    implicitHeight: 22

    LiveIconLook {
        id: look
        live: icon.live
    }

    LivePulse {
        anchors.centerIn: parent
        visible: look.form === "pulse"
        width: look.discSize
        height: look.discSize
        tint: look.tint
    }

    // The ring comes from the style kit's buttons; loaded only for an item with progress.
    Loader {
        anchors.centerIn: parent
        active: look.form === "ring"
        source: active ? "LiveRing.qml" : ""
        onLoaded: {
            item.size = Qt.binding(() => look.ringSize)
            item.progress = Qt.binding(() => look.progress)
            item.tint = Qt.binding(() => look.tint)
            item.lineWidth = Qt.binding(() => look.ringWidth)
        }
    }

    Text {
        anchors.centerIn: parent
        text: look.glyph
        textFormat: Text.PlainText
        color: look.tint
        font.family: Symbols.family
        font.pixelSize: Math.round(look.symbolSize * 1.15)
    }
}
