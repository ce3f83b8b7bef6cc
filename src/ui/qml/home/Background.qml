import QtQuick
import Zentari

// The slideshow background. Two slides take turns: the hidden one decodes the
// next picture ahead of time, then fades in over the shown one, so a change
// never waits for decoding and at most two pictures are held in memory.
Item {
    id: root

    objectName: "background"

    required property HomeViewModel vm
    property real hintTop: 0
    property real hintBottom: height

    readonly property string wantedSource: vm.currentSource
    readonly property color wantedColor: vm.placeholderColor
    readonly property string preloadSource: vm.nextSource

    property Slide shown: null   // the slide fully in view; none before the first fade
    property bool pending: false // the hidden slide is loading what should be in view
    readonly property Slide hidden: shown === first ? second : first
    readonly property string shownSource: shown ? shown.source : ""

    Slide {
        id: first
        hintTop: root.hintTop
        hintBottom: root.hintBottom
        objectName: "slideA"
        anchors.fill: parent
        opacity: 0
        onReadyChanged: root.tryFade()
    }

    Slide {
        id: second
        hintTop: root.hintTop
        hintBottom: root.hintBottom
        objectName: "slideB"
        anchors.fill: parent
        opacity: 0
        onReadyChanged: root.tryFade()
    }

    NumberAnimation {
        id: fade
        property: "opacity"
        from: 0
        to: 1
        duration: Theme.fadeMs
        easing.type: Easing.InOutQuad
        onFinished: {
            const old = root.shown
            root.shown = target
            if (old)
                old.opacity = 0
            root.sync()
        }
    }

    Connections {
        target: root.vm
        function onIndexChanged() { Qt.callLater(root.sync) }
    }

    Component.onCompleted: sync()

    function sync() {
        if (fade.running)
            return // picked up again when the fade ends
        const incoming = hidden
        if (shown && shown.shows(wantedSource, wantedColor)) {
            pending = false
            incoming.source = preloadSource
            return
        }
        if (!incoming.shows(wantedSource, wantedColor)) {
            incoming.placeholderColor = wantedColor
            incoming.source = wantedSource
        }
        pending = true
        tryFade()
    }

    function tryFade() {
        if (!pending || fade.running || !hidden.ready)
            return
        pending = false
        hidden.z = 1
        if (shown)
            shown.z = 0
        fade.target = hidden
        fade.start()
    }
}
