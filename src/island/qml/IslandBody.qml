import QtQuick
import Tulo.Style
import Tulo.Island

// The black island: its outline with shoulders, bottom corners and shadow, the content inside,
// and the pointer and drop wiring. Size and radii follow the layout with the shared spring.
Item {
    id: body
    required property var hub
    required property IslandLayout layout
    required property var controller

    property real contentWidth: layout.width
    property real contentHeight: layout.height
    property real shoulder: layout.topRadius
    property real corner: layout.bottomRadius
    Behavior on contentWidth { NumberAnimation { duration: Look.springDuration; easing: Look.easing } }
    Behavior on contentHeight { NumberAnimation { duration: Look.springDuration; easing: Look.easing } }
    Behavior on shoulder { NumberAnimation { duration: Look.springDuration; easing: Look.easing } }
    Behavior on corner { NumberAnimation { duration: Look.springDuration; easing: Look.easing } }

    width: contentWidth + 2 * shoulder
    height: contentHeight

    IslandShape {
        id: outline
        x: -sideMargin
        width: body.width + 2 * sideMargin
        height: body.height + bottomMargin
        topRadius: body.shoulder
        bottomRadius: body.corner
        topCorners: body.layout.topCorners
        shadowOpacity: body.layout.shadowOpacity
        Behavior on shadowOpacity { NumberAnimation { duration: Look.springDuration; easing: Look.easing } }
    }
    // The halo and the start-up sweep, over the outline and under the content, with room around
    // the outline for their glow.
    Halo {
        x: -margin
        y: -margin
        width: body.width + 2 * margin
        height: body.height + 2 * margin
        margin: 32
        hub: body.hub
        topRadius: body.shoulder
        bottomRadius: body.corner
        topCorners: body.layout.topCorners
    }
    Ignition {
        x: -margin
        y: -margin
        width: body.width + 2 * margin
        height: body.height + 2 * margin
        margin: 32
        hub: body.hub
        topRadius: body.shoulder
        bottomRadius: body.corner
        topCorners: body.layout.topCorners
    }

    // Drops on the island. Under the content: a chip of the drop zone that takes a drag hides it
    // from the island, and one that does not (a picture) leaves it to the island.
    DropTarget {
        objectName: "islandDrop"
        anchors.fill: parent
        kind: DropTarget.Island
        onContainsDragChanged: body.hub.dropTargeted = containsDrag
        onDropped: taken = body.controller.drop(this)
    }

    IslandContent {
        x: body.shoulder
        width: body.contentWidth
        height: body.contentHeight
        clip: true
        hub: body.hub
        layout: body.layout
    }

    HoverHandler {
        onHoveredChanged: body.hub.hover(hovered)
    }

    // Presses on the island itself; buttons inside take their own while the press is off.
    MouseArea {
        id: press
        anchors.fill: parent
        enabled: body.layout.pressEnabled
        property point start
        onPressed: (mouse) => {
            start = mapToItem(null, mouse.x, mouse.y)
            body.hub.pressChanged(start, start)
        }
        onPositionChanged: (mouse) => body.hub.pressChanged(mapToItem(null, mouse.x, mouse.y), start)
        onReleased: (mouse) => body.hub.pressEnded(mapToItem(null, mouse.x, mouse.y))
        // The grab was taken away: neither a tap nor a pick from the strip.
        onCanceled: body.hub.pressCancelled()
    }
}
