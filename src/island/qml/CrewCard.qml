// Stands for the card of its subsystem until that one lands, at the card's height.
import QtQuick

SlotCard {
    objectName: "CrewCard"
    height: 70
}
