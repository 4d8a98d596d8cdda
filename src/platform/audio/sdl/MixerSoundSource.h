#pragma once
#include <memory>
#include <string>

#include "platform/audio/SoundSource.h"

namespace sh {

// Opens the default audio device through SDL_mixer (44100 Hz, 16-bit) with enough channels
// for one-shots to overlap. On failure returns null and says why in `error`, so the host can
// fall back to NullSoundSource. Works under SDL_AUDIODRIVER=dummy.
std::unique_ptr<ISoundSource> CreateMixerSoundSource(std::string& error);

}  // namespace sh
