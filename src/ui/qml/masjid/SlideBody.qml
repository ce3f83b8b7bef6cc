import QtQuick
import Zentari

// One slide, drawn by its kind: a picture, a death notice or a text slide.
Item {
    id: body

    required property MasjidViewModel vm
    required property real s
    property var slide: ({})

    readonly property string kind: slide && slide.kind ? slide.kind : "text"

    Loader {
        anchors.fill: parent
        sourceComponent: body.kind === "image" ? imageSlide
                       : body.kind === "kematian" ? deathNotice
                       : textSlide
    }

    Component {
        id: imageSlide
        SlideImage { vm: body.vm; s: body.s; slide: body.slide }
    }
    Component {
        id: deathNotice
        SlideDeathNotice { vm: body.vm; s: body.s; slide: body.slide }
    }
    Component {
        id: textSlide
        SlideText { vm: body.vm; s: body.s; slide: body.slide }
    }
}
