// The crew's leaderboard row: the card start-up hands in through PanelSlots (its view and view
// model), at the height the island's sizing keeps for it.
import QtQuick
import Tulo.Island

Loader {
    objectName: "CrewCard"
    height: 70
    active: PanelSlots.crew !== null
    Component.onCompleted: setSource(PanelSlots.crewCard, {model: PanelSlots.crew})
}
