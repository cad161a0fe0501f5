// The window front end on SDL's dummy video driver: SDL events in, engine
// input out (clicks in design space, the back key, text entry, quitting),
// and the mixer backend on the dummy audio driver.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Ui.h"
#include "render/FrontEnd.h"
#include "render/MixerAudio.h"

using namespace eng;

namespace {

// Queues hand-made SDL events, runs the engine one frame at a time, and checks what input, buttons
// and text fields made of them. The mouse and key helpers only push onto SDL's queue, so nothing
// arrives until frame() pumps it. Engine state is shared by the whole process, which is why it is
// reset before and after each window test. The mixer tests need no window: they count sounding
// channels and pass in the clock themselves, so long silences cost no waiting.
class FrontEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The final 0 keeps a driver already chosen in the environment. This has to come before
        // open(), because SDL reads the variable when its video part starts.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        Engine::reset();
        ASSERT_TRUE(window.open(1280, 720));
    }
    void TearDown() override {
        window.close();
        Engine::reset();
    }
    // Mouse events arrive in window coordinates (y down, origin top left).
    static void mouse(Uint32 type, int x, int y) {
        // SDL_Event is a union, so the type decides which member is filled: motion for moves,
        // button for presses and releases.
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        SDL_PushEvent(&e);
    }
    static void key(SDL_Keycode k, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.sym = k;
        SDL_PushEvent(&e);
    }
    // Events are pumped before the step so that the step sees this frame's input.
    void frame() {
        window.pumpEvents();
        Engine::frame(Engine::kDefaultStep);
        window.afterFrame();
    }
    render::FrontEnd window;
};

}  // namespace

TEST_F(FrontEndTest, MouseClickReachesTheButtonUnderIt) {
    int clicks = 0;
    GameObject* b = GameObject::create("Button");
    // Design space has its origin at the centre and y up: 640 + 300 = 940 and 360 + 200 = 560.
    b->localPosition = {300, -200, 0};  // window pixel (940, 560)
    b->size = {100, 60};
    b->addComponent<Image>();
    b->addComponent<Button>()->onClick.addListener([&] { ++clicks; });
    frame();

    // Press and release are both queued before a single frame, so a click that starts and ends
    // within one frame must still count.
    mouse(SDL_MOUSEBUTTONDOWN, 940, 560);
    mouse(SDL_MOUSEBUTTONUP, 940, 560);
    frame();
    EXPECT_EQ(clicks, 1);
    EXPECT_NEAR(Input::mousePosition().x, 300, 0.01);
    EXPECT_NEAR(Input::mousePosition().y, -200, 0.01);

    // Elsewhere: no click. Right button: ignored.
    mouse(SDL_MOUSEBUTTONDOWN, 100, 100);
    mouse(SDL_MOUSEBUTTONUP, 100, 100);
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_RIGHT;
    e.button.x = 940;
    e.button.y = 560;
    SDL_PushEvent(&e);
    // SDL copies the event when it is pushed, so the same struct can be reused; the right button
    // and the position carry over to the release.
    e.type = SDL_MOUSEBUTTONUP;
    SDL_PushEvent(&e);
    frame();
    EXPECT_EQ(clicks, 1);
}

TEST_F(FrontEndTest, KeysBackKeyTextAndQuit) {
    key(SDLK_ESCAPE, true);
    frame();
    EXPECT_TRUE(Input::GetBackKeyDown());
    key(SDLK_ESCAPE, false);
    frame();
    EXPECT_TRUE(Input::GetBackKeyUp());
    key(SDLK_AC_BACK, true);
    frame();
    EXPECT_TRUE(Input::GetBackKeyDown());

    // A focused text field turns text input on and takes typed text, Backspace and Enter.
    GameObject* f = GameObject::create("Field");
    auto* field = f->addComponent<InputField>();
    std::string ended;
    field->onEndEdit.push_back([&](const std::string& s) { ended = s; });
    frame();
    EXPECT_FALSE(SDL_IsTextInputActive());
    Input::setFocusedInput(field);
    frame();
    EXPECT_TRUE(SDL_IsTextInputActive());
    SDL_Event t{};
    t.type = SDL_TEXTINPUT;
    // The last two bytes are one accented letter in UTF-8. Backspace must remove both together,
    // leaving "Raj" and not half a character.
    SDL_strlcpy(t.text.text, "Raj\xC3\xA9", sizeof(t.text.text));
    SDL_PushEvent(&t);
    frame();
    EXPECT_EQ(field->text, "Raj\xC3\xA9");
    key(SDLK_BACKSPACE, true);
    frame();
    EXPECT_EQ(field->text, "Raj");
    key(SDLK_KP_ENTER, true);
    frame();
    EXPECT_EQ(ended, "Raj");
    frame();
    EXPECT_FALSE(SDL_IsTextInputActive());

    EXPECT_FALSE(Engine::quitRequested());
    SDL_Event q{};
    q.type = SDL_QUIT;
    SDL_PushEvent(&q);
    // No engine step is run here: pumping alone must raise the quit request.
    window.pumpEvents();
    EXPECT_TRUE(Engine::quitRequested());
}

TEST(MixerAudio, EveryRequestPlaysOnItsOwnChannel) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    render::MixerAudio audio;
    ASSERT_TRUE(audio.open());
    auto clip = std::make_shared<AudioClip>();
    clip->name = "tone";
    clip->samples.assign(AudioClip::kSampleRate, 1000);  // one second
    // A separate object with equal samples, so three plays of two clips leave two cache entries.
    auto other = std::make_shared<AudioClip>(*clip);
    other->name = "other";
    audio.play(clip, 1.f);
    audio.play(other, 0.5f);
    audio.play(clip, 0.25f);
    EXPECT_EQ(Mix_Playing(-1), 3);  // nothing cut off the others
    EXPECT_EQ(audio.cachedClips(), 2u);
    // Three sounds are already playing, so this asks for seven more than there are channels; the
    // count must stop at kChannels.
    for (int i = 0; i < render::MixerAudio::kChannels + 4; ++i) audio.play(clip, 1.f);
    EXPECT_EQ(Mix_Playing(-1), render::MixerAudio::kChannels);
    audio.play(nullptr, 1.f);  // ignored
    audio.close();
    EXPECT_FALSE(audio.isOpen());
    audio.play(clip, 1.f);  // closed: nothing happens
}

TEST(MixerAudio, AQuietDeviceIsLetGoAndTheNextSoundTakesItAgain) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    render::MixerAudio audio;
    ASSERT_TRUE(audio.open());
    auto clip = std::make_shared<AudioClip>();
    clip->name = "tick";
    clip->samples.assign(AudioClip::kSampleRate * 5, 1000);  // five seconds: ended by the test
    const double q = render::MixerAudio::kQuietSeconds;
    // The first look starts the quiet at 0, so the next one, at q - 0.1, falls just short of the
    // limit.
    audio.idle(0);
    audio.idle(q - 0.1);
    EXPECT_TRUE(audio.deviceHeld()) << "not quiet for long enough yet";
    audio.play(clip, 1.f);
    audio.idle(q + 0.5);
    EXPECT_TRUE(audio.deviceHeld());
    // The clip is still playing at this look, so the quiet is counted from 3q: 4q - 0.1 is too
    // early and 4q + 0.1 is late enough.
    audio.idle(3 * q);
    EXPECT_TRUE(audio.deviceHeld()) << "still sounding";
    Mix_HaltChannel(-1);  // the sound is over
    audio.idle(4 * q - 0.1);
    EXPECT_TRUE(audio.deviceHeld()) << "the quiet counts from the last look at a sound";
    audio.idle(4 * q + 0.1);
    EXPECT_FALSE(audio.deviceHeld());
    EXPECT_TRUE(audio.isOpen()) << "sound is still on";
    EXPECT_EQ(audio.cachedClips(), 0u);

    audio.play(clip, 1.f);
    EXPECT_TRUE(audio.deviceHeld());
    EXPECT_EQ(Mix_Playing(-1), 1);
    // The sound is stopped before any look could see it playing. The look at 100 must still
    // restart the count, or the device would be let go at once.
    Mix_HaltChannel(-1);
    audio.idle(100);
    audio.idle(100 + q - 0.1);
    EXPECT_TRUE(audio.deviceHeld()) << "a sound started since the last look starts the quiet again";
    audio.close();
    EXPECT_FALSE(audio.deviceHeld());
}

TEST(MixerAudio, NoDeviceLogsOnceAndPlaysNothing) {
    const char* before = std::getenv("SDL_AUDIODRIVER");
    // Copied, because the pointer from getenv may not survive the setenv below.
    std::string saved = before ? before : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    {
        LogCapture log;
        render::MixerAudio audio;
        EXPECT_FALSE(audio.open());
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_TRUE(log.contains("No sound"));
        auto clip = std::make_shared<AudioClip>();
        clip->samples.assign(100, 0);
        audio.play(clip, 1.f);
        EXPECT_EQ(audio.cachedClips(), 0u);
    }
    // Put back so that later tests in this process get their driver again. An empty value and an
    // unset one are treated alike.
    if (saved.empty())
        unsetenv("SDL_AUDIODRIVER");
    else
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
}
