import QtQuick
import QtQuick.Layouts
import Tulo.Island
import Tulo.Style

// One permission: its symbol, title and reason, and what can be done about it now.
Rectangle {
    id: row
    objectName: "row_" + perm
    required property string perm
    required property string title
    required property string why
    required property string symbol
    // "allowed", "missing", "denied" or "later"
    required property string permState
    signal allow()
    signal openSettings()

    implicitHeight: content.implicitHeight + 18
    radius: 12
    color: Look.card
    border.width: 1
    border.color: permState === "allowed" ? Qt.rgba(Look.green.r, Look.green.g, Look.green.b, 0.35) : Look.line

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        anchors.topMargin: 9
        anchors.bottomMargin: 9
        spacing: 12

        Rectangle {
            Layout.preferredWidth: 30
            Layout.preferredHeight: 30
            Layout.alignment: Qt.AlignVCenter
            radius: 15
            color: Qt.rgba(1, 1, 1, 0.08)
            Text {
                anchors.centerIn: parent
                text: Symbols.glyph(row.symbol)
                font.family: Symbols.family
                font.pixelSize: 14
                color: "white"
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 2
            Text {
                objectName: "rowTitle"
                Layout.fillWidth: true
                text: row.title
                textFormat: Text.PlainText
                maximumLineCount: 1
                elide: Text.ElideRight
                color: "white"
                font: UiFont.font(13, Font.DemiBold)
            }
            Text {
                objectName: "rowWhy"
                Layout.fillWidth: true
                text: row.why
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                maximumLineCount: 2
                elide: Text.ElideRight
                color: Look.dim
                font: UiFont.font(11)
            }
        }
        Row {
            objectName: "allowedLabel"
            visible: row.permState === "allowed"
            Layout.alignment: Qt.AlignVCenter
            spacing: 4
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: Symbols.glyph("checkmark.circle.fill")
                font.family: Symbols.family
                font.pixelSize: 13
                color: Look.green
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "Allowed"
                color: Look.green
                font: UiFont.font(11.5, Font.DemiBold)
            }
        }
        Pill {
            objectName: "allowButton"
            visible: row.permState === "missing"
            Layout.alignment: Qt.AlignVCenter
            text: "Allow"
            primary: true
            onClicked: row.allow()
        }
        Pill {
            objectName: "settingsButton"
            visible: row.permState === "denied"
            Layout.alignment: Qt.AlignVCenter
            text: "Open Settings"
            onClicked: row.openSettings()
        }
        Text {
            objectName: "laterLabel"
            visible: row.permState === "later"
            Layout.alignment: Qt.AlignVCenter
            text: "Asked when needed"
            color: Look.faint
            font: UiFont.font(11)
        }
    }
}
