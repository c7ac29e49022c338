// The Tray tab: the capture sheet while the hub holds the ids of things just kept (also after
// switching tabs and back), otherwise the list of kept things.
import QtQuick
import Tulo.Island

Item {
    id: tab
    objectName: "trayTab"
    required property var hub
    // The store to show; the app's when unset.
    property var store: null

    Loader {
        anchors.fill: parent
        sourceComponent: tab.hub.sheet.length > 0 ? sheet : list
    }
    Component {
        id: list
        TrayList { hub: tab.hub; store: tab.store }
    }
    Component {
        id: sheet
        CaptureSheet { hub: tab.hub; store: tab.store }
    }
}
