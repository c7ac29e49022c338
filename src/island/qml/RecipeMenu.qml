// The recipe strip under the notch: a tile per recipe of the menu (or the line that there are
// none) with the hint below. Opened by a hold, the tiles take no pointer: the island's press picks
// and the tile under the finger is lit; otherwise the tiles are clicked.
import QtQuick
import Tulo.Island
import Tulo.Style

Column {
    id: menu
    required property var hub
    spacing: 8

    RecipeMenuModel {
        id: strip
        hub: menu.hub
    }

    Item {
        width: menu.width
        height: strip.spacerHeight
    }

    Item {
        width: menu.width
        height: strip.empty ? none.implicitHeight : tiles.height
        Text {
            id: none
            objectName: "recipesEmpty"
            visible: strip.empty
            anchors.horizontalCenter: parent.horizontalCenter
            text: strip.emptyText
            textFormat: Text.PlainText
            color: Look.dim
            font: UiFont.font(12.5)
        }
        Row {
            id: tiles
            objectName: "recipeTiles"
            visible: !strip.empty
            x: 20
            width: menu.width - 40
            spacing: 8
            Repeater {
                model: strip.tiles
                RecipeTile {
                    required property int index
                    required property var modelData
                    objectName: "recipeTile" + index
                    width: (tiles.width - tiles.spacing * (strip.tiles.length - 1)) / strip.tiles.length
                    name: modelData.name
                    symbol: modelData.symbol
                    lit: strip.lit === index
                    clickable: strip.clickable
                    easing: strip.litEasing
                    duration: strip.litDuration
                    onClicked: strip.run(index)
                }
            }
        }
    }

    Text {
        objectName: "recipesHint"
        anchors.horizontalCenter: parent.horizontalCenter
        text: strip.hint
        textFormat: Text.PlainText
        color: Look.faint
        font: UiFont.font(11)
    }
}
