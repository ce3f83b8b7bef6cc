import QtQuick
import Zentari

// A short message at the bottom of the page for four seconds.
Rectangle {
    id: bar

    property real maxWidth: 600

    objectName: "snackbar"
    readonly property alias text: label.text
    readonly property bool shown: hideTimer.running

    function show(message) {
        label.text = message
        hideTimer.restart()
    }

    width: Math.min(maxWidth, label.implicitWidth + 40)
    height: label.implicitHeight + 28
    radius: 8
    color: "#E6EFE9"
    opacity: shown ? 1 : 0
    visible: opacity > 0
    z: 100

    Behavior on opacity { NumberAnimation { duration: 180 } }

    Text {
        id: label
        objectName: "snackbarText"
        anchors.centerIn: parent
        width: parent.width - 40
        font: Theme.ft(16, Font.Medium)
        color: Theme.base
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
    }

    Timer {
        id: hideTimer
        interval: 4000
    }
}
