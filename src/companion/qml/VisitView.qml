// The strip's content: the visit on screen, drawn at `t` seconds after it began (the panel sets
// `t` on every frame); nothing between visits.
import QtQuick
import Tulo.Companion

Item {
    id: view
    required property Visits visits
    property real t: 0

    VisitWalker {
        anchors.fill: parent
        visible: view.visits.showing
        visits: view.visits
        t: view.t
    }
}
