// The card's header: the picture (dragged out as its file), the title over the back-end's
// name, and the copy and close buttons.
import QtQuick
import QtQuick.Layouts
import Tulo.Island
import Tulo.Style
import Tulo.Explain

RowLayout {
    id: header
    required property ExplainCardModel card
    spacing: 10

    DragFile {
        objectName: "explainThumb"
        visible: header.card.hasImage
        file: header.card.shot
        Layout.preferredWidth: 34
        Layout.preferredHeight: 34

        ThumbPicture {
            anchors.fill: parent
            path: header.card.shot
            image: true
            radius: 8
        }
        Rectangle {
            anchors.fill: parent
            radius: 8
            color: "transparent"
            border.width: 1
            border.color: Look.line
        }
    }

    ColumnLayout {
        spacing: 1
        Text {
            text: "Tulo explains"
            textFormat: Text.PlainText
            color: "white"
            font: UiFont.font(13, Font.DemiBold)
        }
        Text {
            objectName: "explainSubtitle"
            text: header.card.subtitle
            textFormat: Text.PlainText
            color: Look.faint
            font: UiFont.font(10.5, Font.Normal)
        }
    }

    Item {
        Layout.fillWidth: true
    }

    RoundIcon {
        objectName: "explainCopy"
        visible: header.card.copyShown
        symbol: "doc.on.doc"
        size: 26
        onClicked: header.card.copyAnswer()
        HoverHandler {
            onHoveredChanged: ToolTips.hover(parent, "Copy the answer", hovered)
        }
    }
    RoundIcon {
        objectName: "explainClose"
        symbol: "xmark"
        size: 26
        onClicked: header.card.close()
        HoverHandler {
            onHoveredChanged: ToolTips.hover(parent, "Close (Esc)", hovered)
        }
    }
}
