// An AI service's small picture: its desktop app's icon when there is one, else its symbol in a
// circle of its colour. It has no size of its own; the caller frames it.
import QtQuick
import Tulo.Island
import Tulo.Style

Item {
    id: icon
    // A service as agentValue() gives it: id, name, symbol, tint, appID.
    property var agent: ({})

    readonly property color tint: agent && agent.tint ? agent.tint : "#C6B6FF"
    readonly property bool showsApp: look.hasIcon

    AgentIconModel {
        id: look
        appID: icon.agent && icon.agent.appID ? icon.agent.appID : ""
    }

    ImageItem {
        objectName: "agentAppIcon"
        anchors.fill: parent
        visible: look.hasIcon
        image: look.icon
    }

    Rectangle {
        objectName: "agentSymbolDisc"
        anchors.fill: parent
        visible: !look.hasIcon
        radius: width / 2
        color: Qt.rgba(icon.tint.r, icon.tint.g, icon.tint.b, 0.22)

        Text {
            anchors.centerIn: parent
            text: Symbols.glyph(icon.agent && icon.agent.symbol ? icon.agent.symbol : "")
            textFormat: Text.PlainText
            color: icon.tint
            font.family: Symbols.family
            font.bold: true
            // 11 points; the icon font draws a little smaller than its size.
            font.pixelSize: Math.round(11 * 1.15)
        }
    }
}
