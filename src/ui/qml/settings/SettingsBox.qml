import QtQuick
import QtQuick.Controls
import Zentari

// A framed box grouping related settings. Holds one layout child.
Frame {
    padding: 18

    background: Rectangle {
        radius: 14
        color: Theme.white(0.035)
        border.width: 1
        border.color: Theme.white(0.12)
    }
}
