/*
 * Plays the Ding sound effect each time the click handler is called.
 */
#include "motion/AnimationManager.h"

#include "core/Enums.h"
#include "ui/SoundManager.h"

void AnimationManager::OnButtonClickEvent() { SoundManager::PlayEffect(Enums::Sound::Ding); }
