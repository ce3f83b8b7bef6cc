import QtQuick
import Zentari

// One mark per slideshow position; the current one is a gold bar. None at
// all from 13 positions up.
Row {
    id: indicator

    objectName: "slideIndicator"

    required property HomeViewModel vm

    Repeater {
        model: indicator.vm.indicatorVisible ? indicator.vm.count : 0

        Item {
            required property int index
            readonly property bool current: index === indicator.vm.index

            width: 8 + mark.width
            height: 8

            Rectangle {
                id: mark
                x: 8
                width: parent.current ? 22 : 8
                height: 8
                radius: 4
                color: parent.current ? Theme.gold : Theme.white(0.35)

                Behavior on width { NumberAnimation { duration: 400; easing.type: Easing.OutCubic } }
                Behavior on color { ColorAnimation { duration: 400 } }
            }
        }
    }
}
