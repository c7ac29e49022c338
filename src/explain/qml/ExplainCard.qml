// The explanation card: header, body and footer on a dark rounded card of 380 × 250, the ring
// along its edge. A press on the card where no control takes it moves the window.
import QtQuick
import QtQuick.Layouts
import Tulo.Explain

Item {
    id: root
    required property ExplainCardModel card

    width: 380
    height: 250

    Rectangle {
        anchors.fill: parent
        radius: 20
        color: Qt.rgba(0, 0, 0, 0.92)
    }

    MouseArea {
        anchors.fill: parent
        onPressed: root.card.moveCard()
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 14
        spacing: 10

        ExplainHeader {
            card: root.card
            Layout.fillWidth: true
        }
        ExplainBody {
            card: root.card
            Layout.fillWidth: true
            Layout.fillHeight: true
        }
        ExplainFooter {
            card: root.card
            Layout.fillWidth: true
        }
    }

    ExplainEdge {
        objectName: "explainEdge"
        anchors.fill: parent
        busy: root.card.ring
    }
}
