// Stand-in for the lyric line until the music views land: the right size, nothing drawn.
import QtQuick

Item {
    implicitHeight: 18
}
