import QtQuick
import QtQuick.Layouts
import Tulo.Companion
import Tulo.Island
import Tulo.Setup
import Tulo.Style

// The permissions window's content: the buddy's header, one row per permission, the reopen
// note, the how-to line and the footer. Everything it shows comes from the model.
Rectangle {
    id: view
    objectName: "setupView"
    required property var model
    width: 520
    height: 560
    color: "black"

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: 26
        anchors.rightMargin: 26
        anchors.topMargin: 34
        anchors.bottomMargin: 22
        spacing: 16

        RowLayout {
            objectName: "header"
            Layout.fillWidth: true
            spacing: 14
            Rectangle {
                objectName: "buddyChip"
                Layout.preferredWidth: 58
                Layout.preferredHeight: 50
                Layout.alignment: Qt.AlignVCenter
                radius: 14
                color: Look.card
                AvatarView {
                    anchors.centerIn: parent
                    width: implicitWidth
                    height: implicitHeight
                    avatar: view.model.avatar
                    size: 34
                    bass: 0
                    blink: false
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
                spacing: 3
                Text {
                    objectName: "title"
                    Layout.fillWidth: true
                    text: view.model.title
                    textFormat: Text.PlainText
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    color: "white"
                    font: UiFont.font(20, Font.DemiBold)
                }
                Text {
                    objectName: "subtitle"
                    Layout.fillWidth: true
                    text: view.model.subtitle
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    color: Look.dim
                    font: UiFont.font(12)
                }
            }
        }

        // The rows, the how-to line and the reopen note take the height the header and the footer
        // leave; where the desktop's fonts make them taller than that, they scroll, so the
        // footer always stays in the window.
        Flickable {
            id: scroller
            objectName: "scroller"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentWidth: width
            contentHeight: body.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            interactive: contentHeight > height
            // A note or line that comes in under the rows is brought into view.
            onContentHeightChanged: {
                if (howTo.visible || reopenNote.visible)
                    contentY = Math.max(0, contentHeight - height)
            }

            ColumnLayout {
                id: body
                width: scroller.width
                spacing: 16
                ColumnLayout {
                    objectName: "rows"
                    Layout.fillWidth: true
                    spacing: 8
                    Repeater {
                        model: view.model.perms
                        SetupRow {
                            required property var modelData
                            Layout.fillWidth: true
                            perm: modelData.id
                            title: modelData.title
                            why: modelData.why
                            symbol: modelData.symbol
                            permState: view.model.states[modelData.id] ?? "missing"
                            onAllow: view.model.allow(perm)
                            onOpenSettings: view.model.openSettings(perm)
                        }
                    }
                }

                Text {
                    id: howTo
                    objectName: "howTo"
                    visible: view.model.howTo !== ""
                    Layout.fillWidth: true
                    text: view.model.howTo
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    color: Look.dim
                    font: UiFont.font(11.5)
                }

                Rectangle {
                    id: reopenNote
                    objectName: "reopenNote"
                    visible: view.model.needsReopen
                    Layout.fillWidth: true
                    Layout.preferredHeight: note.implicitHeight + 20
                    radius: 12
                    color: Look.card
                    RowLayout {
                        id: note
                        anchors.fill: parent
                        anchors.margins: 10
                        spacing: 10
                        Text {
                            text: Symbols.glyph("arrow.clockwise")
                            font.family: Symbols.family
                            font.pixelSize: 14
                            color: Look.dim
                        }
                        Text {
                            Layout.fillWidth: true
                            text: "Switched on Screen Recording? Tulo needs to reopen to use it."
                            textFormat: Text.PlainText
                            wrapMode: Text.WordWrap
                            color: Look.dim
                            font: UiFont.font(11.5)
                        }
                        Pill {
                            objectName: "reopenButton"
                            text: "Reopen Tulo"
                            onClicked: view.model.reopen()
                        }
                    }
                }
            }
        }

        RowLayout {
            objectName: "footer"
            Layout.fillWidth: true
            Text {
                objectName: "skipButton"
                text: "Skip for now"
                textFormat: Text.PlainText
                color: Look.faint
                font: UiFont.font(12)
                MouseArea {
                    anchors.fill: parent
                    onClicked: view.model.skip()
                }
            }
            Item {
                Layout.fillWidth: true
            }
            Pill {
                objectName: "mainButton"
                text: view.model.mainTitle
                primary: true
                big: true
                onClicked: view.model.mainPressed()
            }
        }
    }
}
