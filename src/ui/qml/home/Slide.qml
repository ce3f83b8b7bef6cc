import QtQuick
import Zentari

// One background: a picture scaled to cover the screen, or a placeholder
// colour with its hint when the family has not chosen any pictures.
Item {
    id: slide

    property string source          // file URL, or "" for a placeholder
    property color placeholderColor: Theme.imageFallback
    // Where the placeholder's hint may go; it is left out when it does not fit.
    property real hintTop: 0
    property real hintBottom: height
    // Ready to be faded in: decoded, failed, or nothing to decode.
    readonly property bool ready: source === "" || picture.status === Image.Ready
                                  || picture.status === Image.Error

    function shows(src, colour) {
        return src === source && (src !== "" || Qt.colorEqual(colour, placeholderColor))
    }

    Rectangle {
        anchors.fill: parent
        visible: slide.source === "" || picture.status === Image.Error
        color: slide.source === "" ? slide.placeholderColor : Theme.imageFallback
    }

    Image {
        id: picture
        objectName: "picture"
        anchors.fill: parent
        visible: status === Image.Ready
        fillMode: Image.PreserveAspectCrop
        // Decoded at screen size, never at camera size; nothing is kept in the
        // pixmap cache, the two slides are the only copies in memory.
        sourceSize: Qt.size(Math.ceil(slide.width), Math.ceil(slide.height))
        source: slide.source !== "" && slide.width > 0 && slide.height > 0 ? slide.source : ""
        asynchronous: true
        cache: false
        autoTransform: true
        smooth: true
    }

    Column {
        id: hint
        objectName: "placeholderHint"
        anchors.horizontalCenter: parent.horizontalCenter
        y: slide.hintTop + (slide.hintBottom - slide.hintTop - height) / 2
        visible: slide.source === "" && slide.hintBottom - slide.hintTop >= height + 24
        spacing: 12

        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "photo"
            size: 64
            opacity: 0.5
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Tambah gambar keluarga di Tetapan"
            font: Theme.ft(18)
            color: Theme.white(0.6)
        }
    }
}
