import QtQuick
import QtQuick.Controls
import Zentari

// A radio choice with a title and an optional subtitle.
RadioButton {
    id: radio

    property string subtitle

    topPadding: 4
    bottomPadding: 4

    contentItem: Column {
        leftPadding: radio.indicator.width + radio.spacing
        spacing: 2

        Text {
            width: parent.width - parent.leftPadding
            text: radio.text
            font: Theme.ft(17, Font.Medium)
            color: Theme.text
            wrapMode: Text.Wrap
        }
        Text {
            width: parent.width - parent.leftPadding
            visible: radio.subtitle !== ""
            text: radio.subtitle
            font: Theme.ft(14)
            color: Theme.muted(0.65)
            wrapMode: Text.Wrap
        }
    }
}
