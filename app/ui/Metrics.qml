pragma Singleton
import QtQuick

// Every size, spacing, radius and type size a view uses, in logical pixels. Views take their numbers from here.
// The scale is three numbers, a spacing unit, a corner radius and the body text's size, the same as Scale.h's (which
// the C++ metrics read; the layer check holds the two equal): spacings, radii and type sizes here and in the folders'
// metrics are written in them, so that changing one moves them all. This singleton imports not its own module: two
// singletons of a module that each import it wait on each other as they load.
QtObject {
    readonly property int unit: 4
    readonly property int radius: 6
    readonly property int fontSize: 13

    // Type scale.
    readonly property int textCaption: fontSize - 2
    readonly property int textSmall: fontSize - 1
    readonly property int textBody: fontSize
    readonly property int textControl: fontSize + 1
    readonly property int textTitle: fontSize + 4
    readonly property int textHeadline: fontSize + 9

    // Spacing scale.
    readonly property int spacingTiny: unit
    readonly property int spacingSmall: unit * 2
    readonly property int spacingMedium: unit * 3
    readonly property int spacingLarge: unit * 4
    readonly property int spacingHuge: unit * 6

    // Corners and lines.
    readonly property int radiusSmall: radius
    readonly property int radiusControl: radius * 1.5
    readonly property int radiusCard: radius * 2
    readonly property int borderWidth: 1
    readonly property int focusWidth: 2

    // Text buttons (VanButton): heights, side paddings and label sizes of the small and medium kinds.
    readonly property int buttonSmallHeight: 26
    readonly property int buttonMediumHeight: 34
    readonly property int buttonSmallPadding: 11
    readonly property int buttonMediumPadding: unit * 4
    readonly property int buttonSmallText: fontSize - 1
    readonly property int buttonMediumText: fontSize + 1
    readonly property real disabledOpacity: 0.45

    // Icon buttons and icons.
    readonly property int iconButtonSize: 28
    readonly property int iconSize: 16
    readonly property int iconSmall: 12

    // Text fields.
    readonly property int fieldHeight: 34
    readonly property int fieldPadding: unit * 2.5

    // Tool tips.
    readonly property int tooltipDelay: 600

    // The kit's pieces: sign-in buttons, the snack pill, the spinner.
    readonly property int signInHeight: 34
    readonly property int signInSidePadding: unit * 4
    readonly property int signInMarkSize: 18
    readonly property int signInGoogleSpacing: unit * 2.5
    readonly property int signInAppleSpacing: unit * 2
    readonly property int signInText: fontSize + 1
    readonly property int snackHeight: 36
    readonly property int snackSidePadding: unit * 4
    readonly property int snackShadowMargin: unit * 3
    readonly property int snackText: fontSize + 1
    readonly property int spinnerSize: 14
    readonly property int spinnerTurn: 900

    // Capture bubble (BubbleView, CaptureWorkView): the card's padding, corner and gaps, its header, its type sizes,
    // and the input's line height (the 19-point source line of the bubble's metrics).
    readonly property int bubblePadding: unit * 3
    readonly property int bubbleRadius: 10
    readonly property int bubbleSpacing: unit * 2
    readonly property int bubbleHeaderHeight: 28
    readonly property int bubbleHeaderSpacing: unit * 1.5
    readonly property int bubbleHeaderGap: unit * 2
    // The most lines the source line takes in the header before it elides.
    readonly property int bubbleSourceLines: 2
    readonly property int bubbleBrandSize: 16
    readonly property int bubbleText: fontSize + 1
    readonly property int bubbleNoteText: fontSize - 1
    readonly property int bubbleLineHeight: fontSize + 6
    readonly property int bubbleInputPaddingH: unit * 1.5
    readonly property int bubbleInputPaddingV: unit
    readonly property int bubbleChipPaddingH: 7
    readonly property int bubbleChipPaddingV: 1
    readonly property int bubbleRowSpacing: unit * 2
    readonly property int bubbleProgressSpacing: unit * 1.5
    readonly property int bubbleLabelSpacing: unit
    readonly property int bubbleRetryIcon: 12

    // Sign-in window (LoginView): its width with the padding, and the gaps of its form.
    readonly property int loginWidth: 360
    readonly property int loginPadding: unit * 5
    readonly property int loginLabelGap: unit * 1.5
    readonly property int loginFieldPadding: unit * 3
    readonly property int loginFieldGap: unit * 3.5
    readonly property int loginNoteGap: unit * 1.5
    readonly property int loginSectionGap: unit * 4
    readonly property int loginPrimaryGap: unit * 5
    readonly property int loginBrowserGap: unit * 2
    readonly property int loginSeparatorSpacing: unit * 3
    readonly property int loginAgreementGap: unit * 3
    readonly property int loginBackSpacing: unit
    readonly property int loginCancelGap: unit / 2
    readonly property int loginLinkSpacing: unit

    // Sign-out box (SignOutView).
    readonly property int signOutWidth: 420
    readonly property int signOutPaddingV: unit * 5
    readonly property int signOutPaddingH: unit * 6
    readonly property int signOutTitle: fontSize + 7
    readonly property int signOutTextGap: unit * 2
    readonly property int signOutButtonsGap: unit * 5
    readonly property int signOutButtonSpacing: unit * 2
    readonly property int signOutMinSpace: unit * 4
    readonly property int signOutSpinnerSpacing: unit * 1.5

    // Usage-mode window (UsageModeView).
    readonly property int usageWidth: 400
    readonly property int usagePaddingTop: unit * 5
    readonly property int usagePadding: unit * 6
    readonly property int usageTitle: fontSize + 7
    readonly property int usageHintTop: unit * 1.5
    readonly property int usageHintBottom: unit * 4
    readonly property int usageCardGap: unit * 2.5
    readonly property int usageCardPaddingH: unit * 4
    readonly property int usageCardPaddingV: unit * 3
    readonly property int usageCardSpacing: 3

    // The onboarding window, the screen-capture permission guide and the help window.
    readonly property int onboardingWidth: 440
    readonly property int onboardingPadding: unit * 5
    readonly property int onboardingSpacing: unit * 4
    readonly property int onboardingStepSpacing: unit * 3
    readonly property int onboardingLoginSpacing: unit
    readonly property int onboardingProgressHeight: 4
    readonly property int onboardingProgressSpacing: unit * 1.5
    readonly property int onboardingTitle: fontSize + 7
    readonly property int onboardingBrandSize: 40
    readonly property int onboardingRowSpacing: unit * 2.5
    readonly property int onboardingRowPadding: unit
    readonly property int onboardingRowTextSpacing: unit / 2
    readonly property int onboardingCardPadding: unit
    readonly property int onboardingCardSpacing: unit
    readonly property int onboardingCardRowSpacing: unit / 2
    readonly property int onboardingLanguageRowHeight: 30
    readonly property int onboardingLanguageRowPadding: unit * 2.5
    readonly property int onboardingRadio: 16
    readonly property int onboardingRadioSelected: 5
    readonly property real onboardingRadioBorder: 1.5
    readonly property int guideWidth: 400
    readonly property int guidePadding: unit * 5
    readonly property int guideSpacing: unit * 3
    readonly property int guideIconSize: 40
    readonly property int guideTitle: fontSize + 3
    readonly property int helpWidth: 360
    readonly property int helpPadding: unit * 5
    readonly property int helpAddressGap: unit * 3.5
    readonly property int helpAddressText: fontSize + 3
    readonly property int helpButtonsGap: unit * 5
    readonly property int helpButtonSpacing: unit * 2.5
    readonly property int helpButtonStackSpacing: unit * 2
    readonly property int helpNoteGap: unit * 2.5
    readonly property int helpFaqGap: unit * 4
    readonly property int helpFaqSpacing: unit / 2
}
