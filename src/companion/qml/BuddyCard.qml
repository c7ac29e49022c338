import QtQuick
import Tulo.Companion
import Tulo.Island
import Tulo.Style

// The buddy's row in the Now tab: its face, name and feeling, the days line, the energy and the
// break button; a secondary click offers to change the buddy. Names are shown as plain text.
Rectangle {
    id: card
    objectName: "buddyCard"
    required property var model
    height: 58
    radius: 16
    color: Look.card

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.RightButton
        onClicked: card.model.openMenu()
    }

    Row {
        id: left
        anchors.left: parent.left
        anchors.leftMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        spacing: 12

        Rectangle {
            objectName: "faceChip"
            width: 50
            height: 34
            radius: height / 2
            color: "black"
            border.width: 1
            border.color: Look.line
            anchors.verticalCenter: parent.verticalCenter
            AvatarView {
                anchors.centerIn: parent
                width: implicitWidth
                height: implicitHeight
                avatar: card.model.avatar
                size: 24
            }
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            width: card.width - 10 - 50 - 12 - 8 - energy.width - 12 - button.width - 10
            Row {
                spacing: 6
                Text {
                    objectName: "buddyName"
                    anchors.verticalCenter: parent.verticalCenter
                    text: card.model.name
                    textFormat: Text.PlainText
                    maximumLineCount: 1
                    color: "white"
                    font: UiFont.font(13, Font.DemiBold)
                }
                Text {
                    objectName: "buddyFeeling"
                    anchors.verticalCenter: parent.verticalCenter
                    text: card.model.feeling
                    textFormat: Text.PlainText
                    maximumLineCount: 1
                    color: Look.dim
                    font: UiFont.font(11.5)
                }
            }
            Text {
                objectName: "daysLine"
                width: parent.width
                text: card.model.daysLine
                textFormat: Text.PlainText
                maximumLineCount: 1
                elide: Text.ElideRight
                color: Look.faint
                font: UiFont.font(10.5)
            }
        }
    }

    EnergyBar {
        id: energy
        model: card.model
        anchors.right: button.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
    }

    Pill {
        id: button
        objectName: "breakButton"
        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        text: card.model.buttonTitle
        primary: card.model.buttonPrimary
        enabled: card.model.buttonEnabled
        opacity: enabled ? 1 : 0.45
        onClicked: card.model.takeBreak()
    }
}
