// The cloud-voice vocabulary: the voices a user can store, how old stored values map to current ones, and which
// identifier to request for an American or a British accent.
#pragma once

#include "core/foundation/RawEnum.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <string_view>
#include <utility>

namespace vantrop {

namespace SpeechVoices {

inline const QString defaultVoice = QStringLiteral("female-us-ava");
inline const QString avaVoice = QStringLiteral("female-us-ava");
inline const QString hdVoice = QStringLiteral("female-us-hd");
inline const QString britishVoice = QStringLiteral("female-gb");      // requested, never stored
inline const QString britishHDVoice = QStringLiteral("female-gb-hd"); // requested, never stored
inline const QString systemVoice = QStringLiteral("system");          // the platform's own synthesiser

// The values a user can pick and store: "system", "female-us-ava", "female-us-hd".
const QStringList& choices();

// A stored voice mapped to one of choices(): old values to their successors, anything unknown to the default.
QString normalize(const std::optional<QString>& stored);
// The identifier to request: the normalised voice, or its British counterpart when the British accent is wanted.
QString voice(const std::optional<QString>& stored, bool british);
// True for "female-us-ava" and "female-us-hd".
bool isServerVoice(const std::optional<QString>& voice);

} // namespace SpeechVoices

enum class SpeechAccent { us, uk };

template <> struct RawValues<SpeechAccent> {
    static constexpr std::array<std::pair<SpeechAccent, std::string_view>, 2> table{{
        {SpeechAccent::us, "us"},
        {SpeechAccent::uk, "uk"},
    }};
};

namespace SpeechAccents {
// "en-US" or "en-GB".
QString locale(SpeechAccent accent);
// True when the accent text, lower-cased, is exactly "uk".
bool isUK(const std::optional<QString>& accent);
} // namespace SpeechAccents

} // namespace vantrop
