// The writing scene guessed on the device from where the text is going, and the scene's label.
#pragma once

#include "core/writing/WriteScene.h"

#include <QString>

#include <optional>

namespace vantrop {

// The scene for an application's display name (as shown to people, e.g. "Mail", "Microsoft Word" — not its
// identifier or WM_CLASS): a case-insensitive substring match against the mail, chat and document word lists, in
// that order; general when none matches or there is no name.
WriteScene sceneForApp(const std::optional<QString>& appDisplayName);
// The scene for a text from a web page: a non-empty host alone decides (mail, social, chat, document hosts, in that
// order, else general); without a host, or with an empty one, sceneForApp of the display name.
WriteScene sceneForContext(const std::optional<QString>& appDisplayName, const std::optional<QString>& host);
// The localised label of a scene ("scene." followed by its raw value).
QString sceneLabelKey(WriteScene scene);

} // namespace vantrop
