#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "art/Sounds.h"
#include "core/UserPrefs.h"
#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/PrefStore.h"
#include "engine/Time.h"
#include "motion/AnimationManager.h"
#include "motion/RotationAnimation.h"
#include "ui/SoundManager.h"

using eng::Engine;
using eng::GameObject;
using eng::Quat;

namespace {

class DecorationTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::reset();
        eng::Audio::clearHistory();
    }
    void TearDown() override { Engine::reset(); }
};

// Angle (degrees, signed about +z) through which q turns the x axis in the xy plane.
float spinAngle(const Quat& q) {
    const eng::Vec3 x = q.rotate({1, 0, 0});
    // atan2 answers between -180 and 180 degrees, so a spin past half a turn would wrap; the
    // angles measured here stay well below that.
    return std::atan2(x.y, x.x) * 180.f / eng::kPi;
}

TEST_F(DecorationTest, SpinsBothDecorationsOppositeWaysAtTheGivenSpeed) {
    GameObject* cw = GameObject::create("Rays");
    GameObject* acw = GameObject::create("Halo");
    acw->localRotation = Quat::euler({0, 0, 10});
    auto* spin = GameObject::create("Spinner")->addComponent<RotationAnimation>();
    spin->ClockWise = cw;
    spin->AntiClockWise = acw;
    EXPECT_EQ(spin->speed, 50.f);

    Engine::runFrames(4, 0.1);  // 4 x 5 degrees
    EXPECT_NEAR(spinAngle(cw->localRotation), 20.f, 1e-3f);
    // Starting at 10 degrees shows that the spin adds to the rotation already there: 10 - 4 x 5 =
    // -10.
    EXPECT_NEAR(spinAngle(acw->localRotation), 10.f - 20.f, 1e-3f);
    // The turn stays in the picture plane.
    EXPECT_NEAR(cw->localRotation.rotate({0, 0, 1}).z, 1.f, 1e-5f);
}

TEST_F(DecorationTest, SpinsAboutTheObjectsOwnAxisAndCopesWithAMissingSide) {
    GameObject* cw = GameObject::create("Rays");
    cw->localRotation = Quat::euler({0, 180, 0});  // seen from the back: own forward is world -z
    auto* spin = GameObject::create("Spinner")->addComponent<RotationAnimation>();
    spin->ClockWise = cw;
    spin->speed = 90;
    Engine::frame(0.5);  // start() and the first update: 45 degrees
    // The spin is multiplied on the right, which means about the object's own z. On the left it
    // would turn about world z, and this flipped object would end at the mirrored angle.
    const Quat expected = Quat::euler({0, 180, 0}) * Quat::axisAngle({0, 0, 1}, 45);
    EXPECT_TRUE(cw->localRotation.approx(expected));

    GameObject::destroy(cw);
    Engine::runFrames(3, 0.5);  // no object on either side now
    SUCCEED();
}

TEST_F(DecorationTest, TimeScaleZeroFreezesTheSpin) {
    GameObject* cw = GameObject::create("Rays");
    auto* spin = GameObject::create("Spinner")->addComponent<RotationAnimation>();
    spin->ClockWise = cw;
    // One frame at the default 50 degrees per second gives 5 degrees; the frame after the pause
    // adds 5 more, hence the 10 at the end.
    Engine::frame(0.1);
    const Quat before = cw->localRotation;
    eng::Time::setTimeScale(0.f);
    Engine::runFrames(20, 0.1);
    EXPECT_EQ(cw->localRotation.w, before.w);
    EXPECT_EQ(cw->localRotation.z, before.z);
    eng::Time::setTimeScale(1.f);
    Engine::frame(0.1);
    EXPECT_NEAR(spinAngle(cw->localRotation), 10.f, 1e-3f);
}

TEST_F(DecorationTest, ButtonClickEventPlaysTheDing) {
    std::string tmpl = ::testing::TempDir() + "motion-prefs-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr) << std::strerror(errno);
    const std::filesystem::path dir = tmpl;
    ASSERT_TRUE(eng::Prefs::open(dir / "prefs.sqlite"));
    UserPrefs::Sound(1);

    auto* anim = GameObject::create("Button")->addComponent<AnimationManager>();
    anim->OnButtonClickEvent();  // no SoundManager yet: nothing, no crash
    EXPECT_TRUE(eng::Audio::history().empty());

    SoundManager::create();
    anim->OnButtonClickEvent();
    ASSERT_EQ(eng::Audio::history().size(), 1u);
    EXPECT_EQ(eng::Audio::history()[0], art::soundClip(static_cast<int>(Enums::Sound::Ding))->name);

    // Objects go first, then the store is closed, and the directory that holds its file is deleted
    // last.
    Engine::reset();
    eng::Prefs::close();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

}  // namespace
