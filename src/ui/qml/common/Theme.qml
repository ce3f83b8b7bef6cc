pragma Singleton
import QtQuick

// Colours, typefaces and text styles shared by every screen.
QtObject {
    // Colours
    readonly property color text: "#F4F1EA"        // warm off-white, the one text colour
    readonly property color gold: "#E8C77A"        // accent
    readonly property color base: "#0D1412"        // page background
    readonly property color textOnGold: "#14110A"  // text on a gold fill
    readonly property color card: "#060A09"        // dark tone of cards, buttons and gradients
    readonly property color imageFallback: "#2C4A3F" // a picture that cannot be decoded

    // Typefaces by role
    readonly property string bodyFamily: "Figtree"
    readonly property string displayFamily: "Space Grotesk"
    readonly property string arabicFamily: "Noto Naskh Arabic"

    // The text colour at an opacity; secondary text.
    function muted(alpha) {
        return Qt.rgba(text.r, text.g, text.b, alpha === undefined ? 0.7 : alpha)
    }
    // The dark tone at an opacity.
    function dark(alpha) {
        return Qt.rgba(card.r, card.g, card.b, alpha === undefined ? 1 : alpha)
    }
    // White at an opacity (outlines, dots).
    function white(alpha) {
        return Qt.rgba(1, 1, 1, alpha)
    }

    // Text styles: a font for Text.font; colour and line height stay on the Text.
    // ft: body text, regular unless a weight is given.
    function ft(size, weight, letterSpacing) {
        return Qt.font({
            family: bodyFamily,
            pixelSize: Math.max(1, Math.round(size)),
            weight: weight === undefined ? Font.Normal : weight,
            letterSpacing: letterSpacing === undefined ? 0 : letterSpacing
        })
    }
    // sg: clocks, times, countdowns and headings; semi-bold unless a weight is given.
    function sg(size, weight, letterSpacing) {
        return Qt.font({
            family: displayFamily,
            pixelSize: Math.max(1, Math.round(size)),
            weight: weight === undefined ? Font.DemiBold : weight,
            letterSpacing: letterSpacing === undefined ? 0 : letterSpacing
        })
    }
    // arab: Arabic and Jawi script, medium weight. Use ArabText for right-to-left layout.
    function arab(size) {
        return Qt.font({
            family: arabicFamily,
            pixelSize: Math.max(1, Math.round(size)),
            weight: Font.Medium
        })
    }

    readonly property int fadeMs: 1200       // background cross-fade
    readonly property int controlsFadeMs: 250
}
