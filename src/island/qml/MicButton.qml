// The microphone: "Muted" on a pale fill when muted (even while an app still uses it), "Live"
// on red while a microphone or camera is in use, else "Mic". A click mutes or unmutes the
// input in every app.
import QtQuick
import Tulo.Island
import Tulo.Style

Item {
    id: mic
    required property PanelModel model
    readonly property string state: model.micState
    readonly property alias text: label.text

    implicitWidth: Math.ceil(row.implicitWidth + 20)
    implicitHeight: Math.max(26, Math.ceil(row.implicitHeight))

    Rectangle {
        objectName: "micFill"
        anchors.fill: parent
        radius: height / 2
        color: mic.state === "muted" ? Qt.rgba(1, 1, 1, 0.18) : mic.state === "live" ? Look.red : Qt.rgba(1, 1, 1, 0.1)
    }

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 5
        readonly property color ink: mic.state === "idle" ? Qt.rgba(1, 1, 1, 0.8) : "white"
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: Symbols.glyph(mic.model.micSymbol)
            textFormat: Text.PlainText
            color: row.ink
            font.family: Symbols.family
            font.pixelSize: 13
        }
        Text {
            id: label
            anchors.verticalCenter: parent.verticalCenter
            text: mic.model.micText
            textFormat: Text.PlainText
            color: row.ink
            font: UiFont.font(11.5, Font.DemiBold)
        }
    }

    MouseArea {
        anchors.fill: parent
        anchors.margins: -5
        onClicked: mic.model.toggleMute()
    }
    HoverHandler {
        onHoveredChanged: ToolTips.hover(mic, mic.model.micTooltip, hovered)
    }
}
