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

    // Capture bubble (BubbleView, CaptureWorkView): the card's padding, corner and gaps, its header, its type sizes,
    // and the input's line height (the 19-point source line of the bubble's metrics).
    readonly property int bubblePadding: 12
    readonly property int bubbleRadius: 10
    readonly property int bubbleSpacing: 8
    readonly property int bubbleHeaderHeight: 28
    readonly property int bubbleHeaderSpacing: 6
    readonly property int bubbleHeaderGap: 8
    // The most lines the source line takes in the header before it elides.
    readonly property int bubbleSourceLines: 2
    readonly property int bubbleBrandSize: 16
    readonly property int bubbleText: 14
    readonly property int bubbleNoteText: 12
    readonly property int bubbleLineHeight: 19
    readonly property int bubbleInputPaddingH: 6
    readonly property int bubbleInputPaddingV: 4
    readonly property int bubbleChipPaddingH: 7
    readonly property int bubbleChipPaddingV: 1
    readonly property int bubbleRowSpacing: 8
    readonly property int bubbleProgressSpacing: 6
    readonly property int bubbleLabelSpacing: 4
    readonly property int bubbleRetryIcon: 12

    // Sign-in window (LoginView): its width with the padding, and the gaps of its form.
    readonly property int loginWidth: 360
    readonly property int loginPadding: 20
    readonly property int loginLabelGap: 6
    readonly property int loginFieldPadding: 12
    readonly property int loginFieldGap: 14
    readonly property int loginNoteGap: 6
    readonly property int loginSectionGap: 16
    readonly property int loginPrimaryGap: 20
    readonly property int loginBrowserGap: 8
    readonly property int loginSeparatorSpacing: 12
    readonly property int loginAgreementGap: 12
    readonly property int loginBackSpacing: 4
    readonly property int loginCancelGap: 2
    readonly property int loginLinkSpacing: 4

    // Sign-out box (SignOutView).
    readonly property int signOutWidth: 420
    readonly property int signOutPaddingV: 20
    readonly property int signOutPaddingH: 24
    readonly property int signOutTitle: 20
    readonly property int signOutTextGap: 8
    readonly property int signOutButtonsGap: 20
    readonly property int signOutButtonSpacing: 8
    readonly property int signOutMinSpace: 16
    readonly property int signOutSpinnerSpacing: 6

    // Usage-mode window (UsageModeView).
    readonly property int usageWidth: 400
    readonly property int usagePaddingTop: 20
    readonly property int usagePadding: 24
    readonly property int usageTitle: 20
    readonly property int usageHintTop: 6
    readonly property int usageHintBottom: 16
    readonly property int usageCardGap: 10
    readonly property int usageCardPaddingH: 16
    readonly property int usageCardPaddingV: 12
    readonly property int usageCardSpacing: 3

    // The onboarding window, the screen-capture permission guide and the help window.
    readonly property int onboardingWidth: 440
    readonly property int onboardingPadding: 20
    readonly property int onboardingSpacing: 16
    readonly property int onboardingStepSpacing: 12
    readonly property int onboardingLoginSpacing: 4
    readonly property int onboardingProgressHeight: 4
    readonly property int onboardingProgressSpacing: 6
    readonly property int onboardingTitle: 20
    readonly property int onboardingBrandSize: 40
    readonly property int onboardingRowSpacing: 10
    readonly property int onboardingRowPadding: 4
    readonly property int onboardingRowTextSpacing: 2
    readonly property int onboardingCardPadding: 4
    readonly property int onboardingCardSpacing: 4
    readonly property int onboardingCardRowSpacing: 2
    readonly property int onboardingLanguageRowHeight: 30
    readonly property int onboardingLanguageRowPadding: 10
    readonly property int onboardingRadio: 16
    readonly property int onboardingRadioSelected: 5
    readonly property real onboardingRadioBorder: 1.5
    readonly property int guideWidth: 400
    readonly property int guidePadding: 20
    readonly property int guideSpacing: 12
    readonly property int guideIconSize: 40
    readonly property int guideTitle: 16
    readonly property int helpWidth: 360
    readonly property int helpPadding: 20
    readonly property int helpAddressGap: 14
    readonly property int helpAddressText: 16
    readonly property int helpButtonsGap: 20
    readonly property int helpButtonSpacing: 10
    readonly property int helpButtonStackSpacing: 8
    readonly property int helpNoteGap: 10
    readonly property int helpFaqGap: 16
    readonly property int helpFaqSpacing: 2
}
