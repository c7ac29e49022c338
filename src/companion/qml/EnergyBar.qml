import QtQuick
import Tulo.Style

// The buddy's energy: "Energy 35%" over a thin bar whose fill never gets thinner than the bar is
// high, warm while the energy is low.
Column {
    id: bar
    required property var model
    width: model.barWidth
    spacing: 3

    Text {
        objectName: "energyLabel"
        anchors.right: parent.right
        text: bar.model.energyLabel
        textFormat: Text.PlainText
        color: Look.dim
        font: UiFont.font(10, Font.DemiBold)
    }
    Rectangle {
        width: bar.width
        height: 6
        radius: 3
        color: Qt.rgba(1, 1, 1, 0.1)
        Rectangle {
            objectName: "energyFill"
            width: bar.model.barFill
            height: parent.height
            radius: 3
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: bar.model.barStart }
                GradientStop { position: 1; color: bar.model.barEnd }
            }
        }
    }
}
