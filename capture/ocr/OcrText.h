#pragma once

#include "capture/ocr/OcrLine.h"

#include <QString>
#include <QStringView>

// The repair of the pronoun "I" read as a digit one, a lower-case L or a vertical bar. The selection functions of
// the same namespace are in capture/ocr/OcrSelection.h.
namespace vantrop::OcrText {

// The lines in the same order, misread pronouns replaced. A line without a replacement is passed on as the same
// object; a changed line is a new line whose unchanged words are the same objects and whose box and height are
// recomputed.
OcrLines fixMisreadI(const OcrLines& lines);

// A word's text cut around its core: the run from the first to the last core unit (ASCII letters and digits, "|",
// other letters and decimal digits). Without a core unit the text is all prefix.
struct CoreSplit {
    QStringView prefix;
    QStringView core;
    QStringView suffix;
};
CoreSplit splitCore(QStringView text);

} // namespace vantrop::OcrText
