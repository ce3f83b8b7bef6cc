import QtQuick
import Zentari

// A picture slide: the picture covering the area (or a placeholder when the
// file is missing) with the title on a dark band along the bottom.
Rectangle {
    id: root

    required property MasjidViewModel vm
    required property real s
    required property var slide

    readonly property url picture: slide.image || ""
    readonly property bool hasPicture: picture.toString() !== ""

    // The placeholder's plain blue-grey; the picture covers it.
    color: "#2B3845"

    Image {
        objectName: "slidePicture"
        anchors.fill: parent
        visible: root.hasPicture
        source: root.picture
        // Decoded at the size shown, once per file and size.
        sourceSize: Qt.size(Math.ceil(root.width), Math.ceil(root.height))
        fillMode: Image.PreserveAspectCrop
        cache: true
        smooth: true
    }

    Image {
        objectName: "slidePlaceholder"
        anchors.centerIn: parent
        visible: !root.hasPicture
        width: 64 * root.s
        height: width
        opacity: 0.5
        source: visible ? "qrc:/qt/qml/Zentari/icons/masjid-image.svg" : ""
        sourceSize: Qt.size(Math.ceil(width), Math.ceil(height))
    }

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        visible: caption.text !== ""
        height: 60 * root.s + caption.height + 56 * root.s
        gradient: Gradient {
            GradientStop { position: 0.0; color: Theme.dark(0) }
            GradientStop { position: 1.0; color: Theme.dark(0.87) }
        }

        Text {
            id: caption
            objectName: "slideTitle"
            x: 44 * root.s
            y: 60 * root.s
            width: parent.width - 88 * root.s
            text: root.slide.title || ""
            font: Theme.sg(40 * root.s, Font.Bold)
            color: Theme.text
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
        }
    }
}
