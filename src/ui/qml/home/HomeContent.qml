import QtQuick
import Zentari

// The home-mode content: slideshow, the two darkening gradients, the top bar
// and the bottom panel.
Item {
    id: root

    required property HomeViewModel vm

    Background {
        anchors.fill: parent
        vm: root.vm
        // The placeholder hint sits in the free band between the two bars.
        hintTop: topBar.y + topBar.height
        hintBottom: bottomPanel.y
    }

    // Keeps the bottom panel legible over bright pictures.
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 480
        gradient: Gradient {
            GradientStop { position: 0.0; color: Theme.dark(0) }
            GradientStop { position: 0.55; color: Theme.dark(0.75) }
            GradientStop { position: 1.0; color: Theme.dark(0.92) }
        }
    }

    // And the clock over bright skies.
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 240
        gradient: Gradient {
            GradientStop { position: 0.0; color: Theme.dark(0.7) }
            GradientStop { position: 1.0; color: Theme.dark(0) }
        }
    }

    TopBar {
        id: topBar
        x: root.vm.margin
        y: root.vm.topInset
        width: parent.width - 2 * root.vm.margin
        vm: root.vm
    }

    BottomPanel {
        id: bottomPanel
        x: root.vm.margin
        width: parent.width - 2 * root.vm.margin
        anchors.bottom: parent.bottom
        anchors.bottomMargin: root.vm.bottomInset
        vm: root.vm
    }
}
