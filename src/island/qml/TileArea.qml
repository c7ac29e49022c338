// The pointer over a tray tile: a drag past the platform's distance starts the drag out, a
// click opens, a right click asks for the menu.
import QtQuick
import Tulo.Island

MouseArea {
    id: area
    property string tooltip
    property bool menus: true
    signal dragged()
    signal opened()
    signal menu()

    acceptedButtons: menus ? (Qt.LeftButton | Qt.RightButton) : Qt.LeftButton
    hoverEnabled: true
    property point pressedAt
    property bool moved: false
    onPressed: (mouse) => {
        pressedAt = Qt.point(mouse.x, mouse.y)
        moved = false
    }
    onPositionChanged: (mouse) => {
        if (!pressed || moved || !(mouse.buttons & Qt.LeftButton)) return
        if (Math.abs(mouse.x - pressedAt.x) + Math.abs(mouse.y - pressedAt.y) < Qt.styleHints.startDragDistance) return
        moved = true
        area.dragged()
    }
    onClicked: (mouse) => {
        if (moved) return
        if (mouse.button === Qt.RightButton) area.menu()
        else area.opened()
    }
    onContainsMouseChanged: if (tooltip !== "") ToolTips.hover(area, tooltip, containsMouse)
}
