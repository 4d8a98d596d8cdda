#pragma once
#include "platform/audio/SoundSource.h"

namespace sh {

// The workshop's background music: a slow, quiet loop of four bars (soft chords, a low note
// under each, a few bell notes above) made from scratch like the sound effects, so no music
// file has to ship. 22050 Hz mono, named "workshop", peaking near -10 dBFS; its last bar
// rings on into its first, so it loops without a seam. Made once per run and shared.
AudioClipPtr SynthesizeMusicLoop();

}  // namespace sh
