import QtQuick
import Zentari

// The two round buttons of the top-right corner. Shown after pointer
// activity; while hidden they are transparent and ignore the pointer.
Row {
    id: buttons

    objectName: "controlButtons"

    property bool shown: false

    signal fullScreenClicked()
    signal settingsClicked()
    signal pointerActivity()

    spacing: 8
    opacity: shown ? 1 : 0
    enabled: shown
    visible: opacity > 0

    Behavior on opacity { NumberAnimation { duration: Theme.controlsFadeMs } }

    RoundIconButton {
        objectName: "fullScreenButton"
        iconName: "fullscreen"
        label: "Skrin penuh (F11)"
        onClicked: buttons.fullScreenClicked()
        onHoveredChanged: if (hovered) buttons.pointerActivity()
    }
    RoundIconButton {
        objectName: "settingsButton"
        iconName: "settings"
        label: "Tetapan"
        onClicked: buttons.settingsClicked()
        onHoveredChanged: if (hovered) buttons.pointerActivity()
    }
}
