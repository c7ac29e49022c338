// The fit card: the pill's four values with their steps, Reset and Done, at a fixed 300 × 214;
// a press on its background moves the window.
import QtQuick
import QtQuick.Layouts
import Tulo.Island
import Tulo.Style

Rectangle {
    id: card
    required property FitCalibration fit

    width: 300
    height: 214
    radius: 18
    color: Qt.rgba(0, 0, 0, 0.92)
    border.width: 1
    border.color: Look.line

    MouseArea {
        anchors.fill: parent
        onPressed: card.fit.moveCard()
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 14
        // 10 between rows, less where a wrapped hint would push Done out of the fixed card.
        readonly property real rows: title.implicitHeight + hint.implicitHeight + 4 * 24 + buttons.implicitHeight
        spacing: Math.max(2, Math.min(10, (height - rows) / 5))

        Text {
            id: title
            text: "Line Tulo up with your island"
            textFormat: Text.PlainText
            color: "white"
            font: UiFont.font(13, Font.DemiBold)
        }
        Text {
            id: hint
            objectName: "fitHint"
            text: "Watch the lit edge at the top of the screen. Each tap moves it one point."
            textFormat: Text.PlainText
            color: Look.dim
            wrapMode: Text.WordWrap
            font: UiFont.font(11, Font.Normal)
            Layout.fillWidth: true
        }
        FitLine {
            objectName: "fitWidth"
            label: "Width"
            value: card.fit.w
            shown: card.fit.print(card.fit.w)
            onChange: step => card.fit.nudge("w", step)
        }
        FitLine {
            objectName: "fitHeight"
            label: "Height"
            value: card.fit.h
            shown: card.fit.print(card.fit.h)
            onChange: step => card.fit.nudge("h", step)
        }
        FitLine {
            objectName: "fitTop"
            label: "Down"
            value: card.fit.top
            shown: card.fit.print(card.fit.top)
            onChange: step => card.fit.nudge("top", step)
        }
        FitLine {
            objectName: "fitSideways"
            label: "Sideways"
            value: card.fit.x
            shown: card.fit.print(card.fit.x)
            onChange: step => card.fit.nudge("x", step)
        }
        RowLayout {
            id: buttons
            Layout.fillWidth: true
            Pill {
                objectName: "fitReset"
                text: "Reset"
                onClicked: card.fit.reset()
            }
            Item {
                Layout.fillWidth: true
            }
            Pill {
                objectName: "fitDone"
                text: "Done"
                primary: true
                onClicked: card.fit.done()
            }
        }
    }
}
