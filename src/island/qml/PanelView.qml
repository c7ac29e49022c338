// The open panel: the top bar beside the notch, as high as the cut-out, and under it the
// selected tab with its margins. The island body sizes and clips it; taps anywhere in it
// reach the hub through the island window (a handler here would miss presses buttons take).
import QtQuick
import Tulo.Island

Item {
    id: panel
    required property var hub

    PanelModel {
        id: model
        hub: panel.hub
    }

    PanelTop {
        id: top
        objectName: "panelTop"
        width: panel.width
        height: model.topHeight
        hub: panel.hub
        model: model
    }

    PanelBody {
        objectName: "panelBody"
        x: 18
        y: top.height + 10
        width: panel.width - 36
        height: Math.max(0, panel.height - top.height - 10 - 14)
        hub: panel.hub
    }
}
