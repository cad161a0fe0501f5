/*
 * Plays the Ding effect through SoundManager when its click handler is called.
 */
#include "motion/AnimationManager.h"

#include "core/Enums.h"
#include "shell/SoundManager.h"

void AnimationManager::OnButtonClickEvent() { SoundManager::PlayEffect(Enums::Sound::Ding); }
