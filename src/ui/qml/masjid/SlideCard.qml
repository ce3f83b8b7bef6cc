import QtQuick
import Zentari

// The slide area: the current slide with rounded corners and, with two or
// more slides, page dots at its bottom left. A new slide (another identity)
// cross-fades over 900 ms; the same slide with edited text updates in place.
Item {
    id: card

    objectName: "slideCard"

    required property MasjidViewModel vm
    required property real s

    // Which of the two bodies shows the current slide.
    property int front: 0

    clip: true

    SlideBody {
        id: bodyA
        objectName: "slideBodyA"
        anchors.fill: parent
        vm: card.vm
        s: card.s
        opacity: card.front === 0 ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 900; easing.type: Easing.InOutQuad } }
    }
    SlideBody {
        id: bodyB
        objectName: "slideBodyB"
        anchors.fill: parent
        vm: card.vm
        s: card.s
        opacity: card.front === 1 ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 900; easing.type: Easing.InOutQuad } }
    }

    RoundedMask {
        cornerRadius: 20 * card.s
        maskColor: Theme.base
    }

    Row {
        objectName: "slideDots"
        x: 44 * card.s
        y: card.height - 28 * card.s - height
        spacing: 8 * card.s
        visible: card.vm.dotCount > 0

        Repeater {
            model: card.vm.dotCount

            Rectangle {
                required property int index
                readonly property bool current: index === card.vm.dotCurrent

                objectName: "slideDot" + index
                width: (current ? 26 : 8) * card.s
                height: 8 * card.s
                radius: 4 * card.s
                color: current ? card.vm.accent : Theme.white(0.35)
                Behavior on width { NumberAnimation { duration: 400; easing.type: Easing.InOutQuad } }
                Behavior on color { ColorAnimation { duration: 400 } }
            }
        }
    }

    readonly property var shown: front === 0 ? bodyA.slide : bodyB.slide

    function show(slide) {
        const current = front === 0 ? bodyA : bodyB
        if (current.slide && current.slide.identity === slide.identity) {
            current.slide = slide
            return
        }
        const other = front === 0 ? bodyB : bodyA
        other.slide = slide
        front = 1 - front
    }

    Connections {
        target: card.vm
        function onSlideChanged() { card.show(card.vm.slide) }
    }
    Component.onCompleted: bodyA.slide = vm.slide
}
