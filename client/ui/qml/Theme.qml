pragma Singleton
import QtQuick

// Every colour, radius, spacing step and font size of the interface.
QtObject {
    readonly property color surface: "#0f1320"
    readonly property color surfaceRaised: "#151b2b"
    readonly property color surfaceHover: "#1c2438"
    readonly property color surfaceSunken: "#090c14"
    readonly property color border: "#232b3f"
    readonly property color backdrop: "#b3050810"
    readonly property color bannerTop: "#111827"
    readonly property color bannerBottom: "#090c14"
    readonly property color accent: "#4b8eff"
    readonly property color accentLight: "#8fb7ff"
    readonly property color accentSoft: "#1a2d52"
    readonly property color textPrimary: "#e6e9f0"
    readonly property color textBody: "#aab3c5"
    readonly property color textSecondary: "#5c6578"
    readonly property color textOnAccent: "#ffffff"
    readonly property color focusRing: "#8fb7ff"
    readonly property color danger: "#f04747"
    readonly property color warning: "#faa61a"
    readonly property color success: "#3ba55d"

    readonly property int spacing: 4
    readonly property int radiusSmall: 4
    readonly property int radius: 8
    readonly property int radiusLarge: 14
    readonly property int borderWidth: 1
    readonly property int focusRingWidth: 2
    // Scrolling to a place the user asked for.
    readonly property int animationDuration: 250

    readonly property int fontCaption: 11
    readonly property int fontSmall: 12
    readonly property int fontBody: 14
    readonly property int fontTitle: 18
    readonly property int fontHeadline: 22
    readonly property int fontDisplay: 28

    readonly property int logoSize: 96
    readonly property int brandMarkSize: 20
    readonly property int titleBarHeight: 36
    readonly property int windowButtonWidth: 46
    readonly property int controlHeight: 36
    readonly property int toastWidth: 320
    readonly property int bannerWidth: 560
    readonly property int dialogWidth: 480
    readonly property int railHeight: 64
    readonly property int sideColumnWidth: 240
}
