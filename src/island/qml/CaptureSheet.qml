// Right after a keep: thumbnails of what was kept, a heading, one line about it (the read text,
// "Reading…", the decoder's answer or the first title) and the next steps.
import QtQuick
import Tulo.Island
import Tulo.Style

Item {
    id: sheet
    objectName: "captureSheet"
    required property var hub
    property var store: null

    SheetModel {
        id: sheetModel
        hub: sheet.hub
        store: sheet.store
    }

    Row {
        spacing: 14
        Row {
            objectName: "sheetThumbs"
            spacing: 8
            Repeater {
                model: sheetModel.thumbs
                ItemThumb {
                    required property var modelData
                    width: 84
                    height: 84
                    path: modelData.path
                    image: modelData.image
                    symbol: modelData.symbol
                    text: modelData.text
                    textual: modelData.textual
                    TileArea {
                        anchors.fill: parent
                        menus: false
                        onDragged: sheetModel.dragThumb(parent.modelData.id)
                    }
                }
            }
        }
        Column {
            spacing: 8
            width: sheet.width - x
            Text {
                objectName: "sheetHeading"
                text: sheetModel.heading
                textFormat: Text.PlainText
                color: "white"
                font: UiFont.font(14, Font.DemiBold)
            }
            LensResult {
                visible: sheetModel.detailKind === 0
                width: parent.width
                text: sheetModel.detailKind === 0 ? sheetModel.detail : ""
                onCopy: sheetModel.copyText(text)
            }
            Text {
                objectName: "sheetDetail"
                visible: sheetModel.detailKind !== 0
                width: parent.width
                text: sheetModel.detail
                textFormat: Text.PlainText
                wrapMode: sheetModel.detailKind === 2 ? Text.Wrap : Text.NoWrap
                maximumLineCount: sheetModel.detailKind === 2 ? 2 : 1
                elide: sheetModel.detailKind === 3 ? Text.ElideMiddle : Text.ElideRight
                color: Look.dim
                font: UiFont.font(12)
            }
            Row {
                objectName: "sheetButtons"
                spacing: 6
                FileUnderMenu {
                    onOpen: (button) => sheetModel.showFileUnder(button)
                }
                Repeater {
                    model: sheetModel.buttons
                    SymbolPill {
                        required property var modelData
                        objectName: "sheetButton_" + modelData.id
                        text: modelData.text
                        symbol: modelData.symbol
                        primary: modelData.primary
                        onClicked: sheetModel.press(modelData.id)
                    }
                }
            }
        }
    }
}
