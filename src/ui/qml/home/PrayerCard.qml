import QtQuick
import Zentari

// One prayer of the day: its name in capitals and its time. The next prayer's
// card is solid gold.
Rectangle {
    id: card

    required property HomeViewModel vm
    required property string name
    required property string time
    required property bool highlighted
    readonly property real s: vm.scale
    readonly property real padX: 20 * s
    readonly property real padY: (vm.compact ? 14 : 20) * s

    height: content.height + 2 * padY
    radius: 16 * s
    color: highlighted ? Theme.gold : Theme.dark(0.5)
    border.width: highlighted ? 0 : 1
    border.color: Theme.white(0.14)

    Behavior on color { ColorAnimation { duration: 400 } }

    Column {
        id: content
        x: card.padX
        y: card.padY
        width: card.width - 2 * card.padX
        spacing: 8 * card.s

        Text {
            objectName: "cardName"
            width: parent.width
            text: card.name
            font: Theme.ft((card.vm.compact ? 13 : 18) * card.s, Font.DemiBold, 0.8)
            color: card.highlighted ? Theme.textOnGold : Theme.muted(0.75)
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Text {
            objectName: "cardTime"
            width: parent.width
            height: font.pixelSize
            text: card.time
            font: Theme.sg((card.vm.compact ? 26 : 40) * card.s)
            color: card.highlighted ? Theme.textOnGold : Theme.text
            // Shrinks to fit a narrow card, never grows past its size.
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 8
            horizontalAlignment: Text.AlignLeft
            verticalAlignment: Text.AlignBottom
            lineHeightMode: Text.FixedHeight
            lineHeight: font.pixelSize
        }
    }
}
