#include "shell/AudioManager.h"

namespace sh {

AudioManager* AudioManager::Instance = nullptr;

void AudioManager::Awake() { Instance = this; }

void AudioManager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void AudioManager::Play(const AudioClipPtr& clip) {
  if (SoundEffectsSource) SoundEffectsSource->PlayOneShot(clip);
}

void AudioManager::PlayOnButtonPressEffect() { Play(OnButtonPressEffect); }

void AudioManager::PlayOnUpgradeEffect() {
  PlayOnButtonPressEffect();
  Play(OnUpgradeEffect);
}

void AudioManager::PlayOnReceiveMoneyEffect() { Play(OnReceiveMoneyEffect); }

void AudioManager::PlayOnLevelUpEffect() { Play(OnLevelUpEffect); }

void AudioManager::PlayOnRefusalEffect() { Play(OnRefusalEffect); }

}  // namespace sh
