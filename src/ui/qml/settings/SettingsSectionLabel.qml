import QtQuick
import QtQuick.Layouts
import Zentari

// A section's heading: small capitals in the accent colour.
Text {
    Layout.fillWidth: true
    Layout.topMargin: 18
    font: Theme.ft(13, Font.Bold, 1.6)
    color: Theme.gold
    elide: Text.ElideRight
}
