import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Window
import Zentari

// The root view: one window whose one page is the home screen.
ApplicationWindow {
    id: window

    objectName: "zentariApp"
    title: "Zentari"
    width: WindowOptions.width
    height: WindowOptions.height
    visible: false
    color: Theme.base
    locale: Qt.locale("en_US")

    Material.theme: Material.Dark
    Material.accent: Theme.gold
    Material.primary: Theme.gold
    Material.background: Theme.base
    Material.foreground: Theme.text

    Behavior on color { ColorAnimation { duration: 200 } }

    HomeScreen {
        id: home
        anchors.fill: parent
        app: UiContext.app
    }

    // Shown once the window exists: full screen (unless asked for a window),
    // then focused so the shortcuts work without a click.
    Component.onCompleted: {
        if (WindowOptions.fullScreen)
            showFullScreen()
        else
            show()
        requestActivate()
        home.forceActiveFocus()
    }
}
