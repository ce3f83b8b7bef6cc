import QtQuick

// Paints the colour behind a rounded box over the corners of what lies
// beneath, so a picture shows with rounded corners on every scene-graph
// backend (no shader needed). The parent must clip: the mask reaches
// `radius` beyond its edges.
Rectangle {
    property real cornerRadius: 0
    property color maskColor: "black"

    anchors.fill: parent
    anchors.margins: -cornerRadius
    radius: 2 * cornerRadius
    color: "transparent"
    border.width: cornerRadius
    border.color: maskColor
    visible: cornerRadius > 0
}
