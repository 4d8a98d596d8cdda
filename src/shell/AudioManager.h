#pragma once
#include "platform/audio/SoundSource.h"
#include "platform/engine/Component.h"

namespace sh {

// Plays the game's sound effects as overlapping one-shots on one source, and the
// background music loop on the same source, held while the game is in the background.
class AudioManager : public Component {
 public:
  static AudioManager* Instance;

  // The scene's source; null plays nothing.
  ISoundSource* SoundEffectsSource = nullptr;
  AudioClipPtr OnUpgradeEffect;
  AudioClipPtr OnLevelUpEffect;
  AudioClipPtr OnReceiveMoneyEffect;
  AudioClipPtr OnButtonPressEffect;
  // The soft answer to a tap on something that cannot be had yet.
  AudioClipPtr OnRefusalEffect;
  // Loops from the start hook on; null for a game without music.
  AudioClipPtr BackgroundMusic;

  void Awake() override;
  void Start() override;
  void OnApplicationPause(bool paused) override;
  void OnDestroy() override;

  void PlayOnButtonPressEffect();
  // The press and the upgrade sound together.
  void PlayOnUpgradeEffect();
  void PlayOnReceiveMoneyEffect();
  void PlayOnLevelUpEffect();
  void PlayOnRefusalEffect();

 private:
  void Play(const AudioClipPtr& clip);
};

}  // namespace sh
