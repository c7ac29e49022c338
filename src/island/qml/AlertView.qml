// The alert on screen: a badge (its picture, else a colour swatch, else its symbol), the title
// and detail, and its buttons on the right. With a file, the whole row drags that file out.
// Texts come from outside and are shown as plain text.
import QtQuick
import Tulo.Island
import QtQuick.Layouts
import Tulo.Style

Item {
    id: view
    property var hub
    property var alert

    // The notch cut's height: nothing is drawn behind the physical notch.
    property real cutHeight: 0
    readonly property color tint: alert ? alert.tint : "white"

    DragFile {
        id: rowArea
        objectName: "alertRow"
        x: 0
        y: view.cutHeight
        width: view.width
        height: view.height - view.cutHeight
        file: view.alert && view.alert.dragURL ? view.alert.dragURL : ""

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 18
            anchors.rightMargin: 18
            spacing: 12

            Item {
                Layout.preferredWidth: 40
                Layout.preferredHeight: 40
                Layout.alignment: Qt.AlignVCenter

                BadgeImage {
                    id: picture
                    anchors.fill: parent
                    radius: 9
                    source: view.alert && view.alert.image ? view.alert.image : ""
                    visible: loaded
                }
                Rectangle {
                    anchors.fill: parent
                    visible: !picture.visible && view.alert && view.alert.swatch !== undefined && view.alert.swatch !== null
                    radius: 11
                    color: visible ? view.alert.swatch : "transparent"
                    border.width: 1
                    border.color: Qt.rgba(1, 1, 1, 0.2)
                }
                Rectangle {
                    anchors.fill: parent
                    visible: !picture.visible && !(view.alert && view.alert.swatch !== undefined && view.alert.swatch !== null)
                    radius: width / 2
                    color: Qt.rgba(view.tint.r, view.tint.g, view.tint.b, 0.18)
                    Text {
                        anchors.centerIn: parent
                        text: Symbols.glyph(view.alert ? view.alert.symbol : "")
                        textFormat: Text.PlainText
                        color: view.tint
                        font.family: Symbols.family
                        font.pixelSize: 19
                    }
                }
            }

            Column {
                Layout.fillWidth: true
                Layout.minimumWidth: 0
                Layout.alignment: Qt.AlignVCenter
                spacing: 2
                Text {
                    objectName: "alertTitle"
                    width: parent.width
                    text: view.alert ? view.alert.title : ""
                    textFormat: Text.PlainText
                    color: "white"
                    font: UiFont.font(13.5, Font.DemiBold)
                    elide: Text.ElideMiddle
                    maximumLineCount: 1
                }
                Text {
                    width: parent.width
                    visible: text !== ""
                    text: view.alert && view.alert.detail ? view.alert.detail : ""
                    textFormat: Text.PlainText
                    color: Look.dim
                    font: UiFont.font(11.5, Font.Normal)
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }

            Row {
                Layout.alignment: Qt.AlignVCenter
                Layout.leftMargin: 18 // a flexible gap of at least 6 with the row spacing each side
                spacing: 6
                Repeater {
                    model: view.alert ? view.alert.actions : []
                    AlertPill {
                        required property var modelData
                        required property int index
                        objectName: "alertAction" + index
                        title: modelData.title
                        primary: modelData.primary
                        // Only the primary button takes the alert's tint; the others get none.
                        hasTint: modelData.primary
                        tint: view.tint
                        onClicked: view.hub.runAlertAction(index)
                    }
                }
            }
        }
    }
}
