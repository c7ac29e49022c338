// The Desks tab: the button that freezes the current desk with its note, then the saved desks as
// a sideways row of cards, or the line that there are none yet.
import QtQuick
import Tulo.Island
import Tulo.Style

Column {
    id: tab
    required property var hub
    // The store whose desks show; null: the app's own.
    property var store: null
    spacing: 9

    DesksModel {
        id: deskList
        hub: tab.hub
        store: tab.store
    }

    Row {
        objectName: "desksHeader"
        width: tab.width
        spacing: 8
        LabelPill {
            id: freeze
            objectName: "freezeButton"
            anchors.verticalCenter: parent.verticalCenter
            primary: true
            big: true
            symbol: "snowflake"
            label: deskList.freezeTitle
            onClicked: deskList.freeze()
        }
        Text {
            objectName: "freezeNote"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(0, tab.width - freeze.width - 8)
            text: deskList.freezeNote
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            color: Look.faint
            font: UiFont.font(11.5)
        }
    }

    Loader {
        width: tab.width
        sourceComponent: deskList.empty ? emptyText : cards
    }

    Component {
        id: emptyText
        Text {
            objectName: "desksEmpty"
            topPadding: 4
            text: deskList.emptyText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Look.dim
            font: UiFont.font(12.5)
        }
    }
    Component {
        id: cards
        Flickable {
            objectName: "deskScroll"
            height: row.height
            contentWidth: row.width
            contentHeight: row.height
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            Row {
                id: row
                objectName: "deskRow"
                spacing: 10
                Repeater {
                    model: deskList.cards
                    DeskTile {
                        required property var modelData
                        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                        card: modelData
                        desks: deskList
                    }
                }
            }
        }
    }
}
