// The selected tab, chosen by the hub's tab; a switch fades the new tab in on the spring.
import QtQuick
import Tulo.Island
import Tulo.Style

Item {
    id: body
    required property var hub

    Loader {
        id: loader
        anchors.fill: parent
        sourceComponent: body.hub.tab === 0 ? nowTab : body.hub.tab === 1 ? trayTab : desksTab
        onLoaded: {
            item.opacity = 0
            item.opacity = 1
        }
    }

    Component {
        id: nowTab
        NowTab {
            hub: body.hub
            Behavior on opacity { NumberAnimation { duration: Look.springDuration; easing: Look.easing } }
        }
    }
    Component {
        id: trayTab
        TrayTab {
            hub: body.hub
            Behavior on opacity { NumberAnimation { duration: Look.springDuration; easing: Look.easing } }
        }
    }
    Component {
        id: desksTab
        DesksTab {
            objectName: "desksTab"
            hub: body.hub
            Behavior on opacity { NumberAnimation { duration: Look.springDuration; easing: Look.easing } }
        }
    }
}
