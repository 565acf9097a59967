// The bubble's gestures as closures: the capture window fills them, the model's invokables call them.
#pragma once

#include "app/ask/AskCardActions.h"
#include "app/bubble/BubbleState.h"
#include "app/cards/ExpressActions.h"
#include "app/cards/FollowupActions.h"
#include "core/writing/WriteMode.h"
#include "core/writing/WriteResult.h"
#include "core/writing/WriteScene.h"

#include <QList>
#include <QString>

#include <functional>

namespace vantrop {

// The grammar card's gestures. Change indices are positions in the result's change list.
struct GrammarActions {
    std::function<void()> run;                    // checks the text (typed text takes the manual source)
    std::function<void()> retry;                  // checks again, even an unchanged text
    std::function<void(WriteMode)> setMode;       // another writing mode
    std::function<void()> copyBack;               // copies the corrected text
    std::function<void()> replace;                // puts the corrected text into the application it came from
    std::function<void()> explain;                // opens the whole result in the explanation page
    std::function<void(int)> ask;                 // a question about one change
    std::function<void(QList<int>)> askSentence;  // a question about a sentence's changes
    std::function<void(QList<int>)> keep;         // keeps changes as grammar notes
    std::function<void(WriteGroup)> saveSentence; // saves one corrected sentence
    std::function<void()> login;                  // opens the sign-in window and waits for it
    std::function<void()> close;                  // closes the window
};

// Every closure holds its controller weakly and does nothing once it is gone; an empty closure does nothing.
struct BubbleActions {
    std::function<void()> speak;     // reads the text aloud
    std::function<void()> copy;      // copies the text
    std::function<void()> expand;    // opens the text in the sidebar
    std::function<void()> togglePin; // pins or unpins the bubble
    std::function<void()> close;     // closes the window
    std::function<void()> translate; // translates the text (the input's button)
    std::function<void()> retry;     // translates again after a failure
    std::function<void()> edited;    // the user edited the text
    std::function<void()> login;     // opens the sign-in window and waits for it
    std::function<void()> save;      // saves the result to the library
    std::function<void()> quickSave; // saves the text as a note
    std::function<void()> retake;    // closes the window and takes the screenshot again
    std::function<void()> openSystemSettings;
    std::function<void()> maximize; // hands the result over to the ask feed
    std::function<void(BubbleTab)> selectTab;
    std::function<void()> copyEnglish;        // copies the translation of a native-language text
    std::function<void(WriteScene)> setScene; // the grammar check's writing scene
    GrammarActions grammar;                   // the grammar card's gestures
    ExpressActions express;                   // the express card's gestures
    FollowupActions followup;                 // the follow-up box's gestures
    AskCardActions ask;                       // the gestures of a quick bubble's ask card
};

} // namespace vantrop
