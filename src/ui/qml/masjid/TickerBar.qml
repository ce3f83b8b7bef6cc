import QtQuick
import Zentari

// The announcement bar: "PENGUMUMAN" on the accent colour and the current
// announcement or fasting reminder. A new text cross-fades over 500 ms.
Rectangle {
    id: bar

    objectName: "tickerBar"

    required property MasjidViewModel vm
    required property real s

    // Which of the two lines shows the current text.
    property int front: 0

    color: "#141D1B"
    clip: true

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 1
        color: Theme.white(0.12)
        z: 1
    }

    Rectangle {
        id: label
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: labelText.implicitWidth + 48 * bar.s
        color: bar.vm.accent

        Text {
            id: labelText
            anchors.centerIn: parent
            text: "PENGUMUMAN"
            font: Theme.ft(16 * bar.s, Font.Bold, 1.2 * bar.s)
            color: Theme.textOnGold
        }
    }

    component Line: Text {
        property real s: 1
        font: Theme.ft(19 * s)
        color: Theme.text
        elide: Text.ElideRight
        maximumLineCount: 1
        textFormat: Text.PlainText
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 500; easing.type: Easing.InOutQuad } }
    }

    Line {
        id: lineA
        objectName: "tickerLineA"
        s: bar.s
        x: label.width + 20 * bar.s
        width: bar.width - x - 24 * bar.s
        anchors.verticalCenter: parent.verticalCenter
        opacity: bar.front === 0 ? 1 : 0
    }
    Line {
        id: lineB
        objectName: "tickerLineB"
        s: bar.s
        x: label.width + 20 * bar.s
        width: bar.width - x - 24 * bar.s
        anchors.verticalCenter: parent.verticalCenter
        opacity: bar.front === 1 ? 1 : 0
    }

    readonly property string shownText: front === 0 ? lineA.text : lineB.text

    function show(text) {
        if (text === shownText)
            return
        if (front === 0)
            lineB.text = text
        else
            lineA.text = text
        front = 1 - front
    }

    Connections {
        target: bar.vm
        function onTickerChanged() {
            if (bar.vm.hasTicker)
                bar.show(bar.vm.tickerText)
        }
    }
    Component.onCompleted: lineA.text = vm.tickerText
}
