// The Now tab's now-playing card: the artwork (which brings the player to the front), title,
// artist and lyric line, the bars and the transport buttons. Nothing while there is no track.
import QtQuick
import Tulo.Music
import Tulo.Island as Island
import Tulo.Style

Item {
    id: card
    property var views
    readonly property var music: views ? views.music : null
    readonly property bool shown: music !== null && music.hasTrack
    height: 74
    visible: shown

    Rectangle {
        anchors.fill: parent
        radius: 16
        color: Look.card
    }
    CardEdge {
        anchors.fill: parent
        tint: card.music ? card.music.artColor : "white"
    }

    Row {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        anchors.topMargin: 8
        anchors.bottomMargin: 8
        spacing: 12

        Item {
            objectName: "artButton"
            width: 54
            height: 54
            anchors.verticalCenter: parent.verticalCenter
            MusicArt {
                objectName: "musicArt"
                anchors.centerIn: parent
                width: implicitWidth
                height: implicitHeight
                size: 46
                views: card.views
            }
            MouseArea {
                anchors.fill: parent
                onClicked: if (card.music) card.music.openPlayer()
            }
        }

        Column {
            id: words
            width: Math.max(0, row.width - 54 - bars.width - 4 - buttons.width - 3 * row.spacing)
            anchors.verticalCenter: parent.verticalCenter
            spacing: 3
            Text {
                objectName: "title"
                width: parent.width
                text: card.music ? card.music.title : ""
                textFormat: Text.PlainText
                color: "white"
                font: UiFont.font(13, Font.DemiBold)
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Text {
                objectName: "artist"
                width: parent.width
                text: card.music ? card.music.artist : ""
                textFormat: Text.PlainText
                color: Look.dim
                font: UiFont.font(11.5)
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            LyricStrip {
                width: parent.width
                height: 16
                size: 11.5
                views: card.views
            }
        }

        Item {
            width: bars.width + 4
            height: 22
            anchors.verticalCenter: parent.verticalCenter
            BarsEar {
                id: bars
                count: 7
                barHeight: 22
                views: card.views
            }
        }

        Row {
            id: buttons
            spacing: 4
            anchors.verticalCenter: parent.verticalCenter
            Island.RoundIcon {
                objectName: "previous"
                anchors.verticalCenter: parent.verticalCenter
                symbol: "backward.fill"
                size: 30
                onClicked: if (card.music) card.music.previous()
            }
            Island.RoundIcon {
                objectName: "playPause"
                anchors.verticalCenter: parent.verticalCenter
                symbol: card.music && card.music.playing ? "pause.fill" : "play.fill"
                size: 34
                onClicked: if (card.music) card.music.playPause()
            }
            Island.RoundIcon {
                objectName: "next"
                anchors.verticalCenter: parent.verticalCenter
                symbol: "forward.fill"
                size: 30
                onClicked: if (card.music) card.music.next()
            }
        }
    }
}
