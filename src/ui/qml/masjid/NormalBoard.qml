import QtQuick
import Zentari

// The board between prayers. Wide: header, then the slide area with the
// verse card beside the prayer table with the side card, then the
// announcement bar. Compact (under 900 wide): header, table, slide area, bar.
Item {
    id: board

    objectName: "normalBoard"

    required property MasjidViewModel vm
    readonly property real s: vm.scale

    BoardHeader {
        id: header
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        vm: board.vm
        compact: board.vm.compact
        s: board.vm.compact ? 0.75 : board.s
    }

    Loader {
        id: body
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: ticker.top
        sourceComponent: board.vm.compact ? compactBody : wideBody
    }

    TickerBar {
        id: ticker
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        vm: board.vm
        s: board.s
        visible: board.vm.hasTicker
        height: visible ? Math.min(Math.max(60 * board.s, 40), 90) : 0
    }

    Component {
        id: wideBody

        Item {
            readonly property real s: board.s

            Item {
                id: leftColumn
                anchors.left: parent.left
                anchors.top: parent.top
                anchors.bottom: parent.bottom
                anchors.right: rightColumn.left
                anchors.leftMargin: 48 * s
                anchors.topMargin: 28 * s
                anchors.bottomMargin: 28 * s
                anchors.rightMargin: 28 * s

                SlideCard {
                    anchors.top: parent.top
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: verse.visible ? verse.top : parent.bottom
                    anchors.bottomMargin: verse.visible ? 16 * s : 0
                    vm: board.vm
                    s: board.s
                }
                VerseCard {
                    id: verse
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    visible: board.vm.hasVerse
                    vm: board.vm
                    s: board.s
                }
            }

            Item {
                id: rightColumn
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.bottom: parent.bottom
                anchors.rightMargin: 48 * s
                anchors.topMargin: 28 * s
                anchors.bottomMargin: 28 * s
                width: 480 * s

                PrayerTable {
                    id: table
                    anchors.top: parent.top
                    anchors.left: parent.left
                    anchors.right: parent.right
                    vm: board.vm
                    s: board.s
                }
                SideCard {
                    anchors.top: table.bottom
                    anchors.topMargin: 16 * s
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    visible: board.vm.hasSideCard
                    vm: board.vm
                    s: board.s
                }
            }
        }
    }

    Component {
        id: compactBody

        Item {
            // The table keeps its own fixed scale; its margins are plain pixels.
            PrayerTable {
                id: table
                anchors.top: parent.top
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.margins: 16
                vm: board.vm
                s: 0.8
            }
            SlideCard {
                anchors.top: table.bottom
                anchors.topMargin: 16
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                anchors.bottomMargin: 16
                vm: board.vm
                s: board.s
            }
        }
    }
}
