import QtQuick
import Zentari

// The slightly lighter panel of the board (table, cards) with its faint
// 1-pixel border.
Rectangle {
    color: "#141D1B"
    border.width: 1
    border.color: Theme.white(0.12)
}
