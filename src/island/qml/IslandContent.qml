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
        Item {
            // CompactView: the band with its ears (and the lyric strip under it).
            Item { id: band; width: parent.width; height: content.layout.bandHeight }
        }
    }
    Component {
        id: alertView
        Item {
            // AlertView: the alert on screen (its symbol, texts and buttons) below the band.
            Column {
                x: 22
                y: content.layout.cutHeight + 8
                spacing: 2
                Text {
                    text: content.hub.alert ? content.hub.alert.title : ""
                    textFormat: Text.PlainText
                    color: "white"
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                }
                Text {
                    text: content.hub.alert ? content.hub.alert.detail : ""
                    textFormat: Text.PlainText
                    color: Qt.rgba(1, 1, 1, 0.58)
                    font.pixelSize: 12
                }
            }
        }
    }
    Component { id: panelView; Item { /* PanelView: tab bar and the selected tab */ } }
    Component { id: recipeView; Item { /* RecipeMenu: the strip of recipe tiles */ } }
    Component { id: dropView; Item { /* DropZoneView */ } }
    Component { id: listenView; Item { /* ListenView */ } }
}
