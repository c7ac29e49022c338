// The recipe pills: the first five recipes, the first four with the hot key that runs them,
// each with its steps as a tooltip. A pill collapses the island and runs its recipe.
import QtQuick
import Tulo.Island
import Tulo.Style

Column {
    id: row
    required property NowModel model
    spacing: 7

    Item {
        width: row.width
        height: Math.max(title.implicitHeight, aside.implicitHeight)
        Text {
            id: title
            text: "Recipes"
            textFormat: Text.PlainText
            color: Look.dim
            font: UiFont.font(11.5, Font.DemiBold)
        }
        Text {
            id: aside
            anchors.right: parent.right
            text: "Or hold the notch and slide"
            textFormat: Text.PlainText
            color: Look.faint
            font: UiFont.font(11)
        }
    }

    Row {
        objectName: "recipePills"
        spacing: 7
        height: Math.max(36, implicitHeight)
        Repeater {
            model: row.model.pills
            LabelPill {
                id: pill
                required property int index
                required property var modelData
                objectName: "recipePill" + index
                big: true
                symbol: modelData.symbol
                label: modelData.name
                hint: modelData.hint
                maxLabel: 110
                maxWidth: (row.width - 7 * (row.model.pills.length - 1)) / row.model.pills.length
                onClicked: row.model.runRecipe(index)
                HoverHandler {
                    onHoveredChanged: ToolTips.hover(pill, pill.modelData.tooltip, hovered)
                }
            }
        }
    }
}
