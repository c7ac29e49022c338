import QtQuick
import Tulo.Style

// Shows `component` for the current `key`. When the key changes, the old view leaves and the
// new one enters: both fade, and scale from `scaleFrom` anchored at the top (1: fade only).
Item {
    id: sw
    property string key
    property Component component
    property real scaleFrom: 1
    property Item current: null

    // Later, so that a key and its component changed together are both seen.
    onKeyChanged: Qt.callLater(swap)
    Component.onCompleted: swap()

    property string shownKey
    function swap() {
        if (current && shownKey === key) return
        shownKey = key
        if (current) current.leave(scaleFrom)
        current = slot.createObject(sw, { sourceComponent: component, scale: scaleFrom })
        current.enter()
    }

    Component {
        id: slot
        Item {
            id: s
            property alias sourceComponent: loader.sourceComponent
            property bool leaving: false
            width: sw.width
            height: sw.height
            transformOrigin: Item.Top
            opacity: 0
            Behavior on opacity { NumberAnimation { duration: Look.springDuration; easing: Look.easing } }
            Behavior on scale { NumberAnimation { duration: Look.springDuration; easing: Look.easing } }
            Loader { id: loader; anchors.fill: parent }
            function enter() { opacity = 1; scale = 1 }
            function leave(to) { leaving = true; opacity = 0; scale = to }
            onOpacityChanged: if (leaving && opacity === 0) s.destroy()
        }
    }
}
