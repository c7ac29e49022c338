// The top bar: the tabs on the left, then a space at least as wide as the notch (so the tabs
// stay left of it and the controls right of it), the microphone and the settings button.
import QtQuick
import QtQuick.Layouts
import Tulo.Island
import Tulo.Style

Item {
    id: bar
    required property var hub
    required property PanelModel model

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        spacing: 6

        Repeater {
            model: bar.model.tabs
            TabStyle {
                required property int index
                required property string modelData
                objectName: "tab" + index
                text: modelData
                on: bar.hub.tab === index
                Layout.alignment: Qt.AlignVCenter
                onClicked: bar.model.selectTab(index)
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.minimumWidth: bar.model.spacerMinimum
        }

        MicButton {
            objectName: "micButton"
            model: bar.model
            Layout.alignment: Qt.AlignVCenter
        }

        Item {
            objectName: "settingsButton"
            implicitWidth: 26
            implicitHeight: 26
            Layout.alignment: Qt.AlignVCenter
            RoundIcon {
                anchors.fill: parent
                symbol: "slider.horizontal.3"
                size: 26
                onClicked: bar.model.openStudio()
            }
            // The right click opens the app's menu, also where no tray shows it.
            MouseArea {
                anchors.fill: parent
                anchors.margins: -4
                acceptedButtons: Qt.RightButton
                onClicked: PanelSlots.openMenu()
            }
            HoverHandler {
                onHoveredChanged: ToolTips.hover(parent, bar.model.studioTooltip, hovered)
            }
        }
    }
}
