import QtQuick

// The kit's text: its characters exactly as given, never read as markup. Every text that may hold outside words
// (server replies, captured or typed text, names) is shown through it.
Text {
    textFormat: Text.PlainText
}
