// The listening view: a red microphone badge, the running transcript or a hint, the level meter
// and a check mark that ends the take, in a row under the notch's cut.
import QtQuick
import Tulo.Style
import Tulo.Island

Item {
    id: view
    required property var hub
    property real cutHeight: 0

    ListenModel {
        id: model
        hub: view.hub
    }

    Column {
        anchors.fill: parent
        spacing: 0

        Item { width: 1; height: view.cutHeight }

        Row {
            id: row
            x: 18
            width: parent.width - 36
            height: parent.height - view.cutHeight
            spacing: 12

            Rectangle {
                id: badge
                anchors.verticalCenter: parent.verticalCenter
                width: 30; height: 30; radius: 15
                color: Qt.rgba(Look.red.r, Look.red.g, Look.red.b, 0.18)
                Text {
                    anchors.centerIn: parent
                    text: Symbols.glyph("mic.fill")
                    textFormat: Text.PlainText
                    color: Look.red
                    font.family: Symbols.family
                    font.pixelSize: 15
                }
            }

            Text {
                id: transcript
                objectName: "listenText"
                anchors.verticalCenter: parent.verticalCenter
                width: row.width - badge.width - wave.width - check.width - 3 * row.spacing
                text: model.text
                textFormat: Text.PlainText
                color: model.hint ? Look.dim : "white"
                font: UiFont.font(13.5, Font.Medium)
                maximumLineCount: 1
                elide: Text.ElideLeft
                horizontalAlignment: Text.AlignLeft
            }

            Wave {
                id: wave
                anchors.verticalCenter: parent.verticalCenter
                width: 84; height: 22
                bars: model.bars
            }

            RoundButton {
                id: check
                anchors.verticalCenter: parent.verticalCenter
                symbol: "checkmark"
                onClicked: model.finish()
            }
        }
    }
}
