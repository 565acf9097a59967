// The outcome of saving one sentence of a check.
#pragma once

#include <QString>

#include <exception>
#include <optional>

namespace vantrop {

struct SentenceSaveOutcome {
    enum class Kind { saved, failed };

    Kind kind = Kind::saved;
    bool firstHint = false;   // saved: the first successful sentence save ever
    std::exception_ptr error; // failed: what the request threw

    static SentenceSaveOutcome saved(bool firstHint) { return {Kind::saved, firstHint, {}}; }
    static SentenceSaveOutcome failed(std::exception_ptr error) { return {Kind::failed, false, std::move(error)}; }
    // A failure for want of a session: the message is the login text, shown with the login action.
    bool needsLogin() const;
};

// The snack text: the first-save hint, none for a later save; the login text for a missing session, the offline
// text for an ApiError with code "NETWORK", else the generic failure text.
std::optional<QString> sentenceSaveMessage(const SentenceSaveOutcome& outcome);

} // namespace vantrop
