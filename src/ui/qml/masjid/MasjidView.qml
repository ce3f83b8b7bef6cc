import QtQuick
import Zentari

// The mosque board shown in masjid mode: the normal board between prayers and
// one full-screen panel per prayer phase. The board takes no input; it reads
// everything from the application state through its view model.
Rectangle {
    id: view

    objectName: "masjidView"
    color: Theme.base
    clip: true

    readonly property alias viewModel: boardModel

    MasjidViewModel {
        id: boardModel
        app: UiContext.app
        width: view.width
    }

    // One slot per phase kind. The slot of the current kind fades in while
    // the previous one fades out; a slot that has faded out is unloaded.
    Repeater {
        model: ["normal", "iqamah", "solat", "jumaat", "rest"]

        Loader {
            required property string modelData
            readonly property bool current: boardModel.panel === modelData

            objectName: modelData + "PanelSlot"
            width: view.width
            height: view.height
            opacity: current ? 1 : 0
            visible: opacity > 0
            active: current || opacity > 0
            sourceComponent: modelData === "iqamah" ? iqamahPanel
                           : modelData === "solat" ? solatPanel
                           : modelData === "jumaat" ? jumaatPanel
                           : modelData === "rest" ? restPanel
                           : normalBoard
            Behavior on opacity {
                NumberAnimation { duration: 600; easing.type: Easing.InOutQuad }
            }
        }
    }

    Component {
        id: normalBoard
        NormalBoard { vm: boardModel }
    }
    Component {
        id: iqamahPanel
        IqamahPanel { vm: boardModel }
    }
    Component {
        id: solatPanel
        SolatPanel { vm: boardModel }
    }
    Component {
        id: jumaatPanel
        JumaatPanel { vm: boardModel }
    }
    Component {
        id: restPanel
        RestPanel { vm: boardModel }
    }
}
