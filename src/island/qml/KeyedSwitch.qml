import QtQuick
import Tulo.Style

// Shows `component` for the current `key`. When the key changes, the old view leaves and the
// new one enters, each with its own transition both ways: it fades, and scales from the
// `scaleFrom` it was shown with, anchored at the top (1: fade only). So an alert that gives way
// to the compact view shrinks as it fades, while the compact view only fades in.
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
        if (current) current.leave()
        current = slot.createObject(sw, { sourceComponent: component, scaleFrom: scaleFrom, scale: scaleFrom })
        current.enter()
    }

    Component {
        id: slot
        Item {
            id: s
            property alias sourceComponent: loader.sourceComponent
            // This view's own transition, fixed when it is made.
            property real scaleFrom: 1
            property bool leaving: false
            width: sw.width
            height: sw.height
            transformOrigin: Item.Top
            opacity: 0
            Behavior on opacity { NumberAnimation { duration: Look.springDuration; easing: Look.easing } }
            Behavior on scale { NumberAnimation { duration: Look.springDuration; easing: Look.easing } }
            Loader { id: loader; anchors.fill: parent }
            function enter() { opacity = 1; scale = 1 }
            function leave() {
                leaving = true
                // Not faded in at all yet: no change of opacity would come to remove it.
                if (opacity === 0) { s.destroy(); return }
                opacity = 0
                scale = scaleFrom
            }
            onOpacityChanged: if (leaving && opacity === 0) s.destroy()
        }
    }
}
