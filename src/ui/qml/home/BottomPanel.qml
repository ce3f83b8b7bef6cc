import QtQuick
import Zentari

// The next prayer with its countdown, the seven prayer cards, and the
// source line with the slideshow indicator.
Column {
    id: panel

    required property HomeViewModel vm
    readonly property real s: vm.scale

    NextPrayerLine {
        width: panel.width
        vm: panel.vm
    }

    Item { width: 1; height: 20 * panel.s }

    // A grid rather than a flow: rounding must never push a card to a new row.
    Grid {
        id: cards
        objectName: "prayerCards"
        width: panel.width
        columns: panel.vm.cardsPerRow
        spacing: panel.vm.cardGap
        readonly property real cardWidth: (width - (panel.vm.cardsPerRow - 1) * spacing) / panel.vm.cardsPerRow

        Repeater {
            model: panel.vm.cards
            PrayerCard {
                required property int index
                objectName: "prayerCard" + index
                width: cards.cardWidth
                vm: panel.vm
            }
        }
    }

    Item { width: 1; height: 16 * panel.s }

    Item {
        width: panel.width
        height: Math.max(source.height, indicator.height)

        Text {
            id: source
            objectName: "sourceLine"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - (indicator.width > 0 ? indicator.width + 16 * panel.s : 0)
            text: panel.vm.sourceLine
            font: Theme.ft(13 * panel.vm.sourceScale)
            color: Theme.muted(0.6)
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        SlideIndicator {
            id: indicator
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            vm: panel.vm
        }
    }
}
