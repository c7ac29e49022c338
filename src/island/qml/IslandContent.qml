import QtQuick
import Tulo.Island

// What the island shows for the hub's phase, each view exactly as large as the layout says.
//
// For the views being built beside this file: put CompactView in `compactView` (the band is
// layout.width x layout.bandHeight, plus the lyric strip below when layout.lyricStrip), the
// alert row in `alertView` (layout.width x layout.height while an alert shows), and the panel,
// recipe strip, drop zone and listening view in their components below. Each placeholder says
// what it stands for and keeps its size.
Item {
    id: content
    required property var hub
    required property IslandLayout layout

    KeyedSwitch {
        anchors.fill: parent
        key: content.layout.contentKey
        component: ({ alert: alertView, compact: compactView, open: panelView, recipes: recipeView,
                      drop: dropView, listen: listenView })[content.layout.content] || compactView
        scaleFrom: ({ alert: 0.95, open: 0.97, recipes: 0.96, listen: 0.96 })[content.layout.content] || 1
    }

    Component {
        id: compactView
        CompactView {
            width: content.width
            height: content.height
            hub: content.hub
        }
    }
    Component {
        id: alertView
        AlertView {
            width: content.width
            height: content.height
            hub: content.hub
            cutHeight: content.layout.cutHeight
            // A view shows the alert it was made for, also while it fades out.
            Component.onCompleted: alert = content.hub.alert
        }
    }
    Component {
        id: panelView
        PanelView {
            width: content.width
            height: content.height
            hub: content.hub
        }
    }
    Component {
        id: recipeView
        RecipeMenu {
            width: content.width
            height: content.height
            hub: content.hub
        }
    }
    Component {
        id: dropView
        DropZoneView {
            width: content.width
            height: content.height
            hub: content.hub
        }
    }
    Component {
        id: listenView
        ListenView {
            width: content.width
            height: content.height
            hub: content.hub
            cutHeight: content.layout.cutHeight
        }
    }
}
