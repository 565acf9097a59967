// The grammar card's shared pieces (failure text, output, keeping, sentence saves) live in the ask kit, which the
// ask runner uses too.
#pragma once

#include "app/ask/GrammarKeeping.h"
