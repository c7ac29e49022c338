// What is running: up to four chips in priority order, or, for the moment the list runs out,
// a line saying what shows up here.
import QtQuick
import Tulo.Island
import Tulo.Style

Column {
    id: row
    required property NowModel model
    spacing: 7

    Text {
        text: "Running"
        textFormat: Text.PlainText
        color: Look.dim
        font: UiFont.font(11.5, Font.DemiBold)
    }
    Text {
        visible: row.model.chips.length === 0
        width: row.width
        height: Math.max(30, implicitHeight)
        verticalAlignment: Text.AlignVCenter
        // Fixed text of our own: the only rich text here, for the inline code.
        text: row.model.emptyLiveText
        textFormat: Text.StyledText
        color: Look.faint
        font: UiFont.font(12)
    }
    Row {
        objectName: "liveChips"
        visible: row.model.chips.length > 0
        spacing: 8
        Repeater {
            model: row.model.chips
            LiveChip {
                required property var modelData
                live: modelData
                onTapped: row.model.tapLive(modelData.id)
                onStopped: row.model.stopLive(modelData.id)
            }
        }
    }
}
