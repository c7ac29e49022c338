// The compact island without an alert: the band with its ears (the live item, the music ears,
// the buddy's eyes or a handle bar), and under it the lyric line while the hub asks for it.
import QtQuick
import Tulo.Island
import Tulo.Style

Item {
    id: root
    property var hub

    CompactBand {
        id: band
        hub: root.hub
    }

    Column {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        spacing: 0

        Item {
            id: bandArea
            width: parent.width
            height: band.height

            Loader {
                anchors.fill: parent
                sourceComponent: band.content === "music" ? musicEars
                               : band.content === "live" ? liveEars
                               : band.content === "eyes" ? (band.gap ? eyesBesideGap : eyesTogether)
                               : band.content === "handleBar" ? handleBar : blank
            }
        }

        Item {
            width: parent.width
            height: band.lyricStrip ? band.lyricHeight : 0
            visible: opacity > 0
            opacity: band.lyricStrip ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 200 } }

            LyricStrip {
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 16
            }
        }
    }

    Component {
        id: musicEars
        Item {
            // With a gap the ears sit beside it; otherwise they spread to the band's ends.
            Item {
                id: vibeEar
                width: band.slotWidth
                height: band.height
                x: band.gap ? (parent.width - 2 * band.slotWidth - band.gapWidth) / 2 : 0
                TuloVibe {
                    anchors.centerIn: parent
                    size: band.vibeSize
                }
            }
            Item {
                width: band.slotWidth
                height: band.height
                x: band.gap ? vibeEar.x + band.slotWidth + band.gapWidth
                            : Math.max(parent.width - band.slotWidth, band.slotWidth + band.minSpacer)
                MusicBars {
                    anchors.centerIn: parent
                    count: band.barCount
                    barHeight: band.barsHeight
                }
            }
        }
    }

    Component {
        id: liveEars
        Item {
            Row {
                anchors.centerIn: parent
                spacing: 0
                Item {
                    width: band.slotWidth
                    height: band.height
                    LiveIcon {
                        anchors.centerIn: parent
                        live: root.hub ? root.hub.currentLive : undefined
                    }
                }
                Item {
                    width: band.gap ? band.gapWidth : 0
                    height: band.height
                }
                Item {
                    width: band.slotWidth
                    height: band.height
                    Text {
                        anchors.fill: parent
                        text: root.hub && root.hub.currentLive ? root.hub.currentLive.text : ""
                        textFormat: Text.PlainText
                        color: root.hub && root.hub.currentLive ? root.hub.currentLive.tint : "white"
                        font: UiFont.font(band.liveTextSize, Font.DemiBold)
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: Math.floor(band.liveTextSize * band.liveTextMinScale)
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        maximumLineCount: 1
                        wrapMode: Text.NoWrap
                        elide: Text.ElideRight
                    }
                }
            }
        }
    }

    Component {
        id: eyesBesideGap
        Item {
            Row {
                anchors.centerIn: parent
                spacing: 0
                Item {
                    width: band.eyeWidth
                    height: band.height
                    BuddyEye {
                        anchors.centerIn: parent
                        width: 32
                        height: 32
                        hub: root.hub
                        screenOffset: band.leftOffset
                    }
                }
                Item {
                    width: band.gapWidth
                    height: band.height
                }
                Item {
                    width: band.eyeWidth
                    height: band.height
                    BuddyEye {
                        anchors.centerIn: parent
                        width: 32
                        height: 32
                        hub: root.hub
                        screenOffset: band.rightOffset
                    }
                }
            }
        }
    }

    Component {
        id: eyesTogether
        Item {
            Row {
                anchors.centerIn: parent
                spacing: band.spacing
                Repeater {
                    model: [band.leftOffset, band.rightOffset]
                    Item {
                        required property real modelData
                        width: band.eyeWidth
                        height: band.height
                        BuddyEye {
                            anchors.centerIn: parent
                            width: 32
                            height: 32
                            hub: root.hub
                            screenOffset: parent.modelData
                        }
                    }
                }
            }
        }
    }

    Component {
        id: handleBar
        Item {
            Rectangle {
                anchors.centerIn: parent
                width: band.barWidth
                height: band.barThickness
                radius: height / 2
                color: "white"
                opacity: band.barOpacity
            }
        }
    }

    Component {
        id: blank
        // Nothing visible, but the band still takes the pointer.
        Rectangle {
            color: "black"
            opacity: 0.001
        }
    }
}
