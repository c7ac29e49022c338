// The buddy's row: the card start-up hands in through PanelSlots (its view and view model), at
// the height the island's sizing keeps for it.
import QtQuick
import Tulo.Island

Loader {
    objectName: "BuddyCard"
    height: 58
    active: PanelSlots.buddy !== null
    Component.onCompleted: setSource(PanelSlots.buddyCard, {model: PanelSlots.buddy})
}
