// The current lyric line, centred in all the width it is given and clipped to it. Each new line
// comes in from the bottom edge fading in while the old one leaves through the top fading out.
// Takes no pointer events.
import QtQuick
import Tulo.Music

Item {
    id: strip
    property var views
    property real size: 12
    readonly property var music: views ? views.music : null
    readonly property int line: music ? music.line : -1
    property string shown: music ? music.lyricText : ""

    implicitHeight: size * 1.5
    clip: true
    enabled: false

    LyricText {
        id: current
        objectName: "lyricLine"
        width: strip.width
        height: strip.height
        size: strip.size
        tint: strip.music ? strip.music.artColor : "white"
        text: strip.shown
    }
    LyricText {
        id: leaving
        width: strip.width
        height: strip.height
        size: strip.size
        tint: current.tint
        opacity: 0
    }

    property string last: shown
    onLineChanged: {
        leaving.text = last
        last = shown
        swap.restart()
    }

    ParallelAnimation {
        id: swap
        NumberAnimation { target: leaving; property: "y"; from: 0; to: -strip.height; duration: 450; easing.type: Easing.OutCubic }
        NumberAnimation { target: leaving; property: "opacity"; from: 1; to: 0; duration: 450; easing.type: Easing.OutCubic }
        NumberAnimation { target: current; property: "y"; from: strip.height; to: 0; duration: 450; easing.type: Easing.OutCubic }
        NumberAnimation { target: current; property: "opacity"; from: 0; to: 1; duration: 450; easing.type: Easing.OutCubic }
    }
}
