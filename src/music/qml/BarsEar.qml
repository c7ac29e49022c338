// The level bars, as wide as their bars and as high as their height.
import QtQuick
import Tulo.Music

Item {
    id: ear
    property var views
    property int count: 5
    property real barHeight: 14
    implicitWidth: bars.implicitWidth
    implicitHeight: barHeight

    MusicBars {
        id: bars
        objectName: "musicBars"
        anchors.centerIn: parent
        width: implicitWidth
        height: ear.barHeight
        count: ear.count
        barHeight: ear.barHeight
        views: ear.views
    }
}
