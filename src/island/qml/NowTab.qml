// The Now tab: the front app's quick actions first and the recipe pills last; between them,
// each only while it has something to show, the buddy, the crew, the AI chats, what is playing
// and what is running. The island's sizing grows by the same rows.
import QtQuick
import Tulo.Island

Item {
    id: tab
    required property var hub

    NowModel {
        id: now
        hub: tab.hub
    }

    Column {
        id: rows
        objectName: "nowRows"
        width: tab.width
        spacing: 12

        ContextRow { objectName: "contextRow"; width: rows.width; model: now }
        Loader {
            objectName: "buddySlot"
            active: now.showBuddy
            visible: active
            width: rows.width
            sourceComponent: BuddyCard { }
        }
        Loader {
            objectName: "crewSlot"
            active: now.showCrew
            visible: active
            width: rows.width
            sourceComponent: CrewCard { }
        }
        Loader {
            objectName: "agentSlot"
            active: now.showAgents
            visible: active
            width: rows.width
            sourceComponent: AgentRow { hub: tab.hub }
        }
        Loader {
            objectName: "musicSlot"
            active: now.showMusic
            visible: active
            width: rows.width
            sourceComponent: MusicCard { }
        }
        Loader {
            objectName: "liveSlot"
            active: now.showLive
            visible: active
            width: rows.width
            sourceComponent: LiveRow { model: now }
        }
        RecipeRow { objectName: "recipeRow"; width: rows.width; model: now }
    }
}
