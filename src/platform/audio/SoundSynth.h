#pragma once
#include <array>
#include <string_view>

#include "platform/audio/SoundSource.h"

namespace sh {

// The kinds SynthesizeClip knows: receiving money, a level-up, a bought upgrade, a button press,
// and the soft answer to a tap that cannot be granted.
inline constexpr std::array<std::string_view, 5> kSynthesizedClipKinds{"coin", "levelup", "upgrade", "click",
                                                                       "refusal"};

// Makes one of the game's sound effects from scratch, so no sound file has to ship: 44100 Hz
// mono, named after its kind, fading in and out, peaking near -6 dBFS (the refusal near -14). Null for an
// unknown kind.
AudioClipPtr SynthesizeClip(std::string_view kind);

}  // namespace sh
