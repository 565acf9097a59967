pragma Singleton
import QtQuick

// Every size, spacing, radius and type size a view uses, in logical pixels. Views take their numbers from here.
QtObject {
    // Type scale.
    readonly property int textCaption: 11
    readonly property int textSmall: 12
    readonly property int textBody: 13
    readonly property int textControl: 14
    readonly property int textTitle: 17
    readonly property int textHeadline: 22

    // Spacing scale.
    readonly property int spacingTiny: 4
    readonly property int spacingSmall: 8
    readonly property int spacingMedium: 12
    readonly property int spacingLarge: 16
    readonly property int spacingHuge: 24

    // Corners and lines.
    readonly property int radiusSmall: 6
    readonly property int radiusControl: 9
    readonly property int radiusCard: 12
    readonly property int borderWidth: 1
    readonly property int focusWidth: 2

    // Text buttons (VanButton): heights, side paddings and label sizes of the small and medium kinds.
    readonly property int buttonSmallHeight: 26
    readonly property int buttonMediumHeight: 34
    readonly property int buttonSmallPadding: 11
    readonly property int buttonMediumPadding: 16
    readonly property int buttonSmallText: 12
    readonly property int buttonMediumText: 14
    readonly property real disabledOpacity: 0.45

    // Icon buttons and icons.
    readonly property int iconButtonSize: 28
    readonly property int iconSize: 16
    readonly property int iconSmall: 12

    // Text fields.
    readonly property int fieldHeight: 34
    readonly property int fieldPadding: 10

    // Tool tips.
    readonly property int tooltipDelay: 600

    // The kit's pieces: sign-in buttons, the snack pill, the spinner.
    readonly property int signInHeight: 34
    readonly property int signInSidePadding: 16
    readonly property int signInMarkSize: 18
    readonly property int signInGoogleSpacing: 10
    readonly property int signInAppleSpacing: 8
    readonly property int signInText: 14
    readonly property int snackHeight: 36
    readonly property int snackSidePadding: 16
    readonly property int snackShadowMargin: 12
    readonly property int snackText: 14
    readonly property int spinnerSize: 14
    readonly property int spinnerTurn: 900
}
