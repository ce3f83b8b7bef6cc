import QtQuick
import QtQuick.Window
import Zentari

// The main screen: the family display in home mode, the mosque board in
// masjid mode; the round buttons, the shortcuts and the way to the settings
// page are the same in both.
FocusScope {
    id: screen

    objectName: "homeScreen"
    focus: true

    property AppState app: UiContext.app
    property bool controlsVisible: false
    readonly property alias viewModel: vm

    HomeViewModel {
        id: vm
        app: screen.app
        width: screen.width
        height: screen.height
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.base
    }

    // Created afresh when the mode changes, so the board starts clean and
    // the home pictures are released while it is shown.
    Loader {
        id: content
        objectName: "homeContentLoader"
        anchors.fill: parent
        sourceComponent: vm.masjidActive ? masjidBoard : homeContent
    }

    Component {
        id: homeContent
        HomeContent { vm: screen.viewModel }
    }

    Component {
        id: masjidBoard
        MasjidView {}
    }

    // Pointer activity anywhere brings the buttons back for a while.
    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        onPositionChanged: screen.showControls()
        onPressed: screen.showControls()
    }

    ControlButtons {
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 16
        shown: screen.controlsVisible
        onPointerActivity: screen.showControls()
        onFullScreenClicked: screen.toggleFullscreen()
        onSettingsClicked: screen.openSettings()
    }

    Timer {
        id: hideTimer
        interval: 4000
        onTriggered: screen.controlsVisible = false
    }

    // The settings page lies over everything and swallows the pointer, so
    // the screen beneath neither reacts nor shows its buttons.
    Loader {
        id: settingsPage
        objectName: "settingsPage"
        anchors.fill: parent
        z: 10
        active: false
        sourceComponent: Component {
            Item {
                property alias page: page
                MouseArea {
                    anchors.fill: parent
                    hoverEnabled: true
                    acceptedButtons: Qt.AllButtons
                    onWheel: (wheel) => wheel.accepted = true
                }
                SettingsScreen {
                    id: page
                    anchors.fill: parent
                    onClosed: screen.closeSettings()
                }
            }
        }
        onLoaded: item.page.forceActiveFocus()
    }

    // The picture list is built once the first frame is up, not while the
    // window is being created.
    Timer {
        interval: 0
        running: true
        onTriggered: {
            vm.loadImages()
            if (UiContext.openSettingsAtStart)
                screen.openSettings()
        }
    }

    Keys.onPressed: (event) => {
        // Keys the settings page leaves unused are not the home screen's.
        if (settingsPage.active)
            return
        const modifiers = Qt.ShiftModifier | Qt.ControlModifier | Qt.AltModifier | Qt.MetaModifier
        if (event.modifiers & modifiers)
            return
        switch (event.key) {
        case Qt.Key_F11:
            toggleFullscreen()
            break
        case Qt.Key_Escape:
            leaveFullscreen()
            break
        case Qt.Key_S:
            openSettings()
            break
        default:
            return
        }
        event.accepted = true
    }

    function showControls() {
        controlsVisible = true
        hideTimer.restart()
    }

    function toggleFullscreen() {
        const w = Window.window
        if (!w)
            return
        if (w.visibility === Window.FullScreen)
            w.showNormal()
        else
            w.showFullScreen()
    }

    function leaveFullscreen() {
        const w = Window.window
        if (w && w.visibility === Window.FullScreen)
            w.showNormal()
    }

    function openSettings() {
        if (settingsPage.active)
            return
        settingsPage.active = true
    }

    function closeSettings() {
        // Unloading from inside the page's own signal handler would destroy
        // the sender mid-call; finish the call first.
        Qt.callLater(() => {
            settingsPage.active = false
            settingsPage.focus = false
            vm.loadImages()
            screen.forceActiveFocus()
        })
    }
}
