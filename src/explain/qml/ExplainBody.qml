// The card's body, as tall as the card leaves it: the shimmering status line, the answer (with
// a shimmering "…" while a follow-up runs), or, without a back-end, the notice and what was read.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tulo.Style
import Tulo.Explain

Flickable {
    id: body
    required property ExplainCardModel card

    clip: true
    contentWidth: width
    contentHeight: content.implicitHeight
    boundsBehavior: Flickable.StopAtBounds
    flickableDirection: Flickable.VerticalFlick

    ColumnLayout {
        id: content
        width: body.width
        spacing: 0

        Shimmer {
            objectName: "explainStatus"
            visible: body.card.body === "status"
            text: body.card.status
        }

        ColumnLayout {
            visible: body.card.body === "answer"
            spacing: 4
            Layout.fillWidth: true
            TextEdit {
                objectName: "explainAnswer"
                text: body.card.answer
                textFormat: TextEdit.PlainText
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                color: "white"
                selectionColor: Look.accent
                font: UiFont.font(13, Font.Normal)
                Layout.fillWidth: true
            }
            Shimmer {
                objectName: "explainMore"
                visible: body.card.followUpRunning
                text: "…"
            }
        }

        ColumnLayout {
            visible: body.card.body === "notice"
            spacing: 6
            Layout.fillWidth: true
            Text {
                objectName: "explainNotice"
                text: body.card.notice
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                color: "white"
                font: UiFont.font(12.5, Font.Normal)
                Layout.fillWidth: true
            }
            Text {
                objectName: "explainExcerpt"
                visible: body.card.excerpt !== ""
                text: body.card.excerpt
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                maximumLineCount: 4
                elide: Text.ElideRight
                color: Look.faint
                font: UiFont.font(11, Font.Normal)
                Layout.fillWidth: true
            }
        }
    }
}
