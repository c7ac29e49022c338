// The card's footer: the follow-up field while the card can answer, then "Go deeper" or "Ask"
// with a button for each of the first three AI services.
import QtQuick
import QtQuick.Layouts
import Tulo.Island
import Tulo.Style
import Tulo.Explain

ColumnLayout {
    id: footer
    required property ExplainCardModel card
    spacing: 8

    Rectangle {
        objectName: "explainField"
        visible: footer.card.field
        radius: 10
        color: Look.card
        Layout.fillWidth: true
        Layout.preferredHeight: 30

        TextInput {
            id: input
            objectName: "explainInput"
            anchors.fill: parent
            anchors.leftMargin: 10
            anchors.rightMargin: 10
            verticalAlignment: TextInput.AlignVCenter
            clip: true
            focus: true
            color: "white"
            selectionColor: Look.accent
            font: UiFont.font(12.5, Font.Normal)
            // A steady cursor: a blinking one would redraw the idle card twice a second.
            cursorDelegate: Rectangle {
                width: 1
                color: "white"
                visible: input.cursorVisible
            }
            text: footer.card.question
            onTextEdited: footer.card.question = text
            onAccepted: footer.card.followUp()
        }
        Text {
            anchors.fill: input
            verticalAlignment: Text.AlignVCenter
            visible: input.text === ""
            text: "Ask a follow-up"
            textFormat: Text.PlainText
            color: Look.faint
            font: input.font
        }
    }

    RowLayout {
        spacing: 6
        Text {
            objectName: "explainLead"
            text: footer.card.lead
            textFormat: Text.PlainText
            color: Look.faint
            font: UiFont.font(11, Font.Normal)
        }
        Repeater {
            objectName: "explainButtons"
            model: footer.card.buttons
            delegate: Pill {
                id: button
                required property var modelData
                objectName: "explainService"
                primary: modelData.primary
                implicitWidth: Math.ceil(label.implicitWidth + 2 * padding)
                onClicked: footer.card.handOff(modelData.id)

                // The service's picture before its name.
                Row {
                    id: label
                    anchors.centerIn: parent
                    spacing: 4
                    AgentIcon {
                        agent: button.modelData
                        width: 14
                        height: 14
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: button.modelData.name
                        textFormat: Text.PlainText
                        color: button.textColor
                        font: UiFont.font(12, Font.DemiBold)
                    }
                }
            }
        }
    }
}
