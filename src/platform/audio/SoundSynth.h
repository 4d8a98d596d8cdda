#pragma once
#include <array>
#include <string_view>

#include "platform/audio/SoundSource.h"

namespace sh {

// The kinds SynthesizeClip knows: receiving money, a level-up, a bought upgrade, a button press.
inline constexpr std::array<std::string_view, 4> kSynthesizedClipKinds{"coin", "levelup", "upgrade", "click"};

// Makes one of the game's sound effects from scratch, so no sound file has to ship: 44100 Hz
// mono, named after its kind, fading in and out, peaking near -6 dBFS. Null for an unknown kind.
AudioClipPtr SynthesizeClip(std::string_view kind);

}  // namespace sh
