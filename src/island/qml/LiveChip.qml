// One running item: its icon, its text and detail (outside text: plain, one line), and its
// play/pause and stop buttons when it has them. The chip itself does nothing when clicked.
import QtQuick
import Tulo.Island
import Tulo.Style

Rectangle {
    id: chip
    property var live
    signal tapped()
    signal stopped()

    implicitWidth: Math.ceil(row.implicitWidth + 8 + 6)
    implicitHeight: Math.max(36, Math.ceil(row.implicitHeight))
    radius: height / 2
    color: Look.card

    Row {
        id: row
        x: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        LiveIcon {
            anchors.verticalCenter: parent.verticalCenter
            width: 22
            height: 22
            live: chip.live
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 0
            Text {
                objectName: "chipText"
                width: Math.min(implicitWidth, 130)
                text: chip.live ? chip.live.text : ""
                textFormat: Text.PlainText
                maximumLineCount: 1
                elide: Text.ElideRight
                color: "white"
                font: UiFont.font(12.5, Font.DemiBold)
            }
            Text {
                objectName: "chipDetail"
                visible: chip.live && chip.live.detail !== ""
                width: Math.min(implicitWidth, 130)
                text: chip.live ? chip.live.detail : ""
                textFormat: Text.PlainText
                maximumLineCount: 1
                elide: Text.ElideRight
                color: Look.faint
                font: UiFont.font(10.5)
            }
        }
        RoundIcon {
            objectName: "chipTap"
            anchors.verticalCenter: parent.verticalCenter
            visible: chip.live && chip.live.tappable
            symbol: "playpause.fill"
            size: 24
            onClicked: chip.tapped()
        }
        RoundIcon {
            objectName: "chipStop"
            anchors.verticalCenter: parent.verticalCenter
            visible: chip.live && chip.live.stoppable
            symbol: "xmark"
            size: 24
            onClicked: chip.stopped()
        }
    }
}
