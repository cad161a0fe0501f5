/*
 * Plays one-shot effects through one shared manager. create fills in the clips and pictures, awake
 * claims the shared instance and loads the saved switch, and PlayEffect then reaches Play through
 * that instance. The switch is static, so it outlives the manager, while the icon belongs to each
 * one.
 */
#include "ui/SoundManager.h"

#include <string>

#include "art/Sounds.h"
#include "art/TableArt.h"
#include "core/UserPrefs.h"
#include "engine/Log.h"

void SoundManager::awake() {
    // A second manager leaves before it touches the instance, the switch or the icon.
    if (instance && instance.get() != this) {
        eng::GameObject::destroy(gameObject());
        return;
    }
    instance = this;
    if (auto* src = go().getComponent<eng::AudioSource>()) audioSource = src;
    if (!audioSource) eng::Log::warning("SoundManager: no AudioSource on '" + go().name + "'; effects will not play");
    // A saved value other than 1 counts as off.
    soundStatus = UserPrefs::Sound() == 1;
    showIcon();
}

// A duplicate that removed itself in awake must not clear the instance of the one still living.
void SoundManager::onDestroy() {
    // The handle already reads null here; compare the target itself.
    if (instance.lock().get() == this) instance = nullptr;
}

void SoundManager::Play(Enums::Sound sound) { Play(static_cast<int>(sound)); }

void SoundManager::Play(int index) {
    // Tested first, so a muted game logs no warnings about missing clips.
    if (!soundStatus) return;
    if (index < 0 || static_cast<size_t>(index) >= soundFiles.size() || !soundFiles[static_cast<size_t>(index)]) {
        eng::Log::warning("SoundManager: no clip for sound " + std::to_string(index));
        return;
    }
    auto* src = audioSource.get();
    if (!src) {
        eng::Log::warning("SoundManager: no AudioSource to play sound " + std::to_string(index));
        return;
    }
    src->PlayOneShot(soundFiles[static_cast<size_t>(index)], 1.f);
}

void SoundManager::changeStatus() {
    soundStatus = !soundStatus;
    UserPrefs::Sound(soundStatus ? 1 : 0);
    showIcon();
}

void SoundManager::showIcon() {
    if (auto* img = volumeImage.get()) img->sprite = volumeSprite[soundStatus ? 1 : 0];
}

void SoundManager::PlayEffect(Enums::Sound sound) {
    if (auto* sm = instance.get()) sm->Play(sound);
}

SoundManager* SoundManager::create(eng::GameObject* parent, eng::Image* volumeImage) {
    // One batch, so that the component wakes with its fields filled in.
    eng::LifecycleBatch batch;
    eng::GameObject* g = eng::GameObject::create("SoundManager", parent);
    g->addComponent<eng::AudioSource>();
    auto* sm = g->addComponent<SoundManager>();
    sm->soundFiles = art::allSounds();
    // The order matters: showIcon picks index 0 for off and 1 for on.
    sm->volumeSprite = {art::speakerIcon(false), art::speakerIcon(true)};
    sm->volumeImage = volumeImage;
    return sm;
}
