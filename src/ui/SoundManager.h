#pragma once
// Short sound effects, one clip per Enums::Sound member, played once over
// whatever is already playing. A single saved on/off switch silences them all;
// the sound button's picture follows the switch.
#include <array>
#include <vector>

#include "core/Enums.h"
#include "engine/AudioClip.h"
#include "engine/Object.h"
#include "engine/Picture.h"
#include "engine/Ui.h"

class SoundManager : public eng::ComponentOf<SoundManager> {
public:
    // The scene's SoundManager; null while there is none.
    static inline eng::Ref<SoundManager> instance;
    // Sound on. Shared by every scene; reloaded from UserPrefs::Sound() by each
    // SoundManager when it is created, and set by the settings panel.
    static inline bool soundStatus = true;

    std::vector<eng::AudioClipPtr> soundFiles;  // indexed by Enums::Sound
    std::array<eng::Sprite, 2> volumeSprite;    // 0 = sound off, 1 = sound on
    eng::Ref<eng::Image> volumeImage;           // the sound button's picture
    eng::Ref<eng::AudioSource> audioSource;     // taken from this object when created

    void awake() override;
    void onDestroy() override;

    // Plays the effect once at full volume while sound is on.
    void Play(Enums::Sound sound);
    void Play(int index);
    // The sound button: switches sound on or off, saves it and updates the icon.
    void changeStatus();
    // Shows volumeSprite[1] while sound is on, volumeSprite[0] while off.
    void showIcon();

    // Plays through the scene's SoundManager; does nothing without one.
    static void PlayEffect(Enums::Sound sound);

    // Builds a "SoundManager" object under parent (a scene root when null)
    // with an AudioSource, the game's twelve clips and the speaker pictures.
    // volumeImage, when given, is the sound button's Image. The component
    // wakes once the object is live and active (at the end of the enclosing
    // scene build, if there is one). A second one made while one lives
    // removes its own object.
    static SoundManager* create(eng::GameObject* parent = nullptr, eng::Image* volumeImage = nullptr);
};
