import QtQuick
import Zentari

// The mosque's logo on a dark rounded tile, or the mosque icon in the accent
// colour when no logo file is set or found.
Rectangle {
    id: tile

    objectName: "logoTile"

    property real size: 64
    property url source
    property url iconSource    // the mosque icon, tinted by the caller
    property color behind: Theme.base

    width: size
    height: size
    radius: size / 4
    color: Theme.card
    clip: true

    Image {
        id: picture
        objectName: "logoImage"
        anchors.fill: parent
        visible: tile.source.toString() !== ""
        source: tile.source
        sourceSize: Qt.size(Math.ceil(tile.size), Math.ceil(tile.size))
        fillMode: Image.PreserveAspectCrop
        cache: true
        smooth: true
    }
    RoundedMask {
        visible: picture.visible
        cornerRadius: tile.radius
        maskColor: tile.behind
    }
    Image {
        objectName: "logoIcon"
        anchors.centerIn: parent
        visible: !picture.visible
        width: 0.55 * tile.size
        height: width
        source: visible ? tile.iconSource : ""
        sourceSize: Qt.size(Math.ceil(width), Math.ceil(height))
        smooth: true
    }
}
