#pragma once
// Timed moves, turns and scale changes of scene objects.
//
// One MoveObject per scene, reached through MoveObject::instance. The
// translation and turn operations return a routine for the caller to run on
// its own component (and to co_await when it must wait for the motion):
//
//   co_await MoveObject::instance->TranslateTo2(card->ref(), target, 0.3f,
//                                               MoveObject::MoveType::Time);
//
// The scale operation starts its routine on the MoveObject itself. All
// motions run on game time, so a time scale of 0 freezes them.
#include "engine/Coroutine.h"
#include "engine/Math.h"
#include "engine/Object.h"

class MoveObject : public eng::ComponentOf<MoveObject> {
public:
    // Time: value is the duration in seconds. Speed: value is world units per second.
    enum class MoveType { Time = 0, Speed = 1 };

    // The scene's MoveObject; null while there is none.
    static inline eng::Ref<MoveObject> instance;

    void awake() override;
    void onDestroy() override;

    // Eased move from the object's world position (read when the routine
    // first runs) to endPos. Steps at the end of every frame. If the object
    // is gone, every step writes a log line and the routine still runs for
    // its full time.
    eng::Co TranslateTo2(eng::Ref<eng::GameObject> thisTransform, eng::Vec3 endPos, float value, MoveType moveType);
    eng::Co Translation2(eng::Ref<eng::GameObject> thisTransform, eng::Vec3 startPos, eng::Vec3 endPos, float value,
                         MoveType moveType);

    // The same move, stepped in every frame's update; a missing object ends
    // the routine.
    eng::Co TranslateDealerCardTo(eng::Ref<eng::GameObject> thisTransform, eng::Vec3 endPos, float value,
                                  MoveType moveType);
    eng::Co TranslateDealerCardTo(eng::Ref<eng::GameObject> thisTransform, eng::Vec3 startPos, eng::Vec3 endPos,
                                  float value, MoveType moveType);

    // Turns the object from its world rotation by the Euler angles `degrees`
    // (about z, then x, then y, in the object's own frame) over `time`
    // seconds. Steps at the end of every frame; a missing object ends it.
    eng::Co Rotation(eng::Ref<eng::GameObject> thisTransform, eng::Vec3 degrees, float time);

    // Starts ScaleAnimation on this component.
    void RunScaleAnimation(eng::Ref<eng::GameObject> target, eng::Vec3 to, float animTime, float delay);
    // After `delay` seconds, scales the target linearly from its local scale
    // to `to` over `animTime` seconds, stepping in every frame's update; a
    // missing target ends it.
    eng::Co ScaleAnimation(eng::Ref<eng::GameObject> target, eng::Vec3 to, float animTime, float delay);

    // The log line written by each step of a translation whose object is gone.
    static constexpr const char* kMissingObjectLog = "Miising Refference Exception At MoveOnject ";
};
