// One visit at `t` seconds in: the buddy walking in from the left, wiggling at the centre under
// its speech bubble, and walking out to the right.
import QtQuick
import Tulo.Companion

Item {
    id: walker
    required property Visits visits
    property real t: 0

    VisitPose {
        id: pose
        t: walker.t
        width: walker.width
    }

    VisitFigure {
        id: figure
        objectName: "visitFigure"
        width: side
        height: side
        x: pose.x - width / 2
        y: pose.y - height / 2
        avatar: walker.visits.avatar
        size: 30
        pulse: pose.pulse
        blink: false
        tilt: pose.tilt
    }

    VisitBubble {
        objectName: "visitBubble"
        visible: pose.bubbleShown
        opacity: pose.bubbleOpacity
        x: (walker.width - width) / 2
        y: 22 - height / 2
        maxWidth: walker.width
        line: walker.visits.line
        sub: walker.visits.sub
        tint: walker.visits.tint
    }
}
