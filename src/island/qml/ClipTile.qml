// One entry of the clipboard history: its text, picture or first file, its number, and the
// "Copied" badge after a pick. A click copies it again, a drag carries it out, a right click
// opens its menu (a window of its own). Outside text is shown as plain text.
import QtQuick
import Tulo.Island
import Tulo.Style

Item {
    id: tile
    property var clips: null
    property string entryId
    property string entryKind
    property string entryTitle
    property string entryTooltip
    property url picture
    property string file
    property int place

    width: 104
    height: 46

    Rectangle {
        anchors.fill: parent
        radius: 10
        color: Look.card
    }

    Text {
        objectName: "clipText"
        visible: tile.entryKind === "text"
        x: 7
        y: 7
        width: tile.width - 14
        height: tile.height - 14
        text: tile.entryTitle
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
        color: Qt.rgba(1, 1, 1, 0.85)
        font: UiFont.font(10.5)
    }

    RoundedPicture {
        objectName: "clipPicture"
        visible: tile.entryKind === "image"
        anchors.fill: parent
        radius: 10
        path: tile.entryKind === "image" ? tile.picture.toString().replace(/^file:\/\//, "") : ""
    }

    Row {
        visible: tile.entryKind === "files"
        x: 7
        y: 7
        spacing: 6
        RoundedPicture {
            anchors.verticalCenter: parent.verticalCenter
            width: 22
            height: 22
            fileIcon: true
            path: tile.entryKind === "files" ? tile.file : ""
        }
        Text {
            objectName: "clipFiles"
            anchors.verticalCenter: parent.verticalCenter
            width: tile.width - 14 - 22 - 6
            text: tile.entryTitle
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            color: "white"
            font: UiFont.font(10.5, Font.Medium)
        }
    }

    Rectangle {
        objectName: "clipNumber"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 4
        width: number.implicitWidth + 10
        height: number.implicitHeight + 4
        radius: height / 2
        color: Qt.rgba(0, 0, 0, 0.55)
        Text {
            id: number
            anchors.centerIn: parent
            text: tile.place
            textFormat: Text.PlainText
            color: Look.faint
            font: UiFont.font(9, Font.Bold)
        }
    }

    CopiedBadge {
        anchors.fill: parent
        radius: 10
        shown: tile.clips !== null && tile.clips.justCopied === tile.entryId
    }

    Rectangle {
        anchors.fill: parent
        radius: 10
        color: "transparent"
        border.width: 1
        border.color: Look.line
    }

    MouseArea {
        id: area
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        hoverEnabled: true
        property point pressedAt
        property bool dragged: false
        onPressed: (mouse) => {
            pressedAt = Qt.point(mouse.x, mouse.y)
            dragged = false
        }
        onPositionChanged: (mouse) => {
            if (!pressed || dragged || !(mouse.buttons & Qt.LeftButton)) return
            if (Math.abs(mouse.x - pressedAt.x) + Math.abs(mouse.y - pressedAt.y) < 6) return
            dragged = true
            tile.clips.drag(tile.entryId)
        }
        onClicked: (mouse) => {
            if (dragged) return
            if (mouse.button === Qt.RightButton) tile.clips.showMenu(tile.entryId)
            else tile.clips.pickId(tile.entryId)
        }
        onContainsMouseChanged: ToolTips.hover(tile, tile.entryTooltip, containsMouse)
    }
}
