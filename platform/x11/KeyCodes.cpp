/*
 * Two constant tables turn a stored gesture's virtual key code into something X11 can look up: one
 * gives a keysym, which names a character or function, the other an evdev code, which names a
 * place on the keyboard. Both lookups are linear scans that share no state and need no order of
 * calls. The evdev table covers fewer codes, so a code may have a keysym and still no evdev code.
 */
#include "platform/x11/KeyCodes.h"

#include <array>
#include <utility>

namespace vantrop::platform {

// Latin-1 keysyms equal their character codes, so character literals can stand in the table;
// letters are given in lower case. Code 8 yields 'c', and code 52, which has no entry, yields
// std::nullopt.
std::optional<quint32> keysymForKeyCode(quint32 keyCode)
{
    // keysyms from X11/keysymdef.h
    static constexpr std::array<std::pair<quint32, quint32>, 83> table{{
        {0, 'a'},      {1, 's'},      {2, 'd'},      {3, 'f'},      {4, 'h'},      {5, 'g'},      {6, 'z'},
        {7, 'x'},      {8, 'c'},      {9, 'v'},      {10, 0xa7},    {11, 'b'},     {12, 'q'},     {13, 'w'},
        {14, 'e'},     {15, 'r'},     {16, 'y'},     {17, 't'},     {18, '1'},     {19, '2'},     {20, '3'},
        {21, '4'},     {22, '6'},     {23, '5'},     {24, '='},     {25, '9'},     {26, '7'},     {27, '-'},
        {28, '8'},     {29, '0'},     {30, ']'},     {31, 'o'},     {32, 'u'},     {33, '['},     {34, 'i'},
        {35, 'p'},     {36, 0xff0d},  {37, 'l'},     {38, 'j'},     {39, '\''},    {40, 'k'},     {41, ';'},
        {42, '\\'},    {43, ','},     {44, '/'},     {45, 'n'},     {46, 'm'},     {47, '.'},     {48, 0xff09},
        {49, ' '},     {50, '`'},     {51, 0xff08},  {53, 0xff1b},  {64, 0xffce},  {79, 0xffcf},  {80, 0xffd0},
        {90, 0xffd1},  {96, 0xffc2},  {97, 0xffc3},  {98, 0xffc4},  {99, 0xffc0},  {100, 0xffc5}, {101, 0xffc6},
        {103, 0xffc8}, {105, 0xffca}, {106, 0xffcd}, {107, 0xffcb}, {109, 0xffc7}, {111, 0xffc9}, {113, 0xffcc},
        {114, 0xff63}, {115, 0xff50}, {116, 0xff55}, {117, 0xffff}, {118, 0xffc1}, {119, 0xff57}, {120, 0xffbf},
        {121, 0xff56}, {122, 0xffbe}, {123, 0xff51}, {124, 0xff53}, {125, 0xff54}, {126, 0xff52},
    }};
    // The first match wins, so a code listed twice would hide its second keysym.
    for (const auto& [code, keysym] : table) {
        if (code == keyCode)
            return keysym;
    }
    return std::nullopt;
}

// Code 8 yields 46, which is X key code 54 once the offset of 8 is added.
std::optional<quint32> evdevForKeyCode(quint32 keyCode)
{
    // linux/input-event-codes.h
    static constexpr std::array<std::pair<quint32, quint32>, 53> table{{
        {0, 30},  {1, 31},  {2, 32},  {3, 33},  {4, 35},  {5, 34},  {6, 44},  {7, 45},  {8, 46},  {9, 47},  {10, 86},
        {11, 48}, {12, 16}, {13, 17}, {14, 18}, {15, 19}, {16, 21}, {17, 20}, {18, 2},  {19, 3},  {20, 4},  {21, 5},
        {22, 7},  {23, 6},  {24, 13}, {25, 10}, {26, 8},  {27, 12}, {28, 9},  {29, 11}, {30, 27}, {31, 24}, {32, 22},
        {33, 26}, {34, 23}, {35, 25}, {36, 28}, {37, 38}, {38, 36}, {39, 40}, {40, 37}, {41, 39}, {42, 43}, {43, 51},
        {44, 53}, {45, 49}, {46, 50}, {47, 52}, {48, 15}, {49, 57}, {50, 41}, {51, 14}, {53, 1},
    }};
    for (const auto& [code, evdev] : table) {
        if (code == keyCode)
            return evdev;
    }
    return std::nullopt;
}

} // namespace vantrop::platform
