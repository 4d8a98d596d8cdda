/*
 * Sends the sound effects and the music loop through one source pointer that may be null, so each
 * use checks it first.
 */
#include "shell/AudioManager.h"

namespace sh {

AudioManager* AudioManager::Instance = nullptr;

void AudioManager::Awake() { Instance = this; }

void AudioManager::Start() {
  if (!SoundEffectsSource || !BackgroundMusic) return;
  // Clears a pause that may still be set on the source, which outlives scenes, before the loop
  // starts.
  SoundEffectsSource->SetMusicPaused(false);
  SoundEffectsSource->PlayMusicLoop(BackgroundMusic);
}

void AudioManager::OnApplicationPause(bool paused) {
  if (SoundEffectsSource && BackgroundMusic) SoundEffectsSource->SetMusicPaused(paused);
}

void AudioManager::OnDestroy() {
  // Another manager may have taken Instance since; only its current holder clears it.
  if (Instance == this) Instance = nullptr;
  // The source outlives the scene; a loop left running would play over the next one.
  if (SoundEffectsSource && BackgroundMusic) SoundEffectsSource->PlayMusicLoop(nullptr);
}

void AudioManager::Play(const AudioClipPtr& clip) {
  if (SoundEffectsSource) SoundEffectsSource->PlayOneShot(clip);
}

void AudioManager::PlayOnButtonPressEffect() { Play(OnButtonPressEffect); }

void AudioManager::PlayOnUpgradeEffect() {
  // Both clips start in the same call and overlap, since each is a one-shot.
  PlayOnButtonPressEffect();
  Play(OnUpgradeEffect);
}

void AudioManager::PlayOnReceiveMoneyEffect() { Play(OnReceiveMoneyEffect); }

void AudioManager::PlayOnLevelUpEffect() { Play(OnLevelUpEffect); }

void AudioManager::PlayOnRefusalEffect() { Play(OnRefusalEffect); }

}  // namespace sh
