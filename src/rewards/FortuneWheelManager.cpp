#include "rewards/FortuneWheelManager.h"

#include "engine/PrefStore.h"

void FortuneWheelManager::awake() {
    if (instance && instance != this) {
        eng::GameObject::destroy(gameObject());
        return;
    }
    instance = this;
}

void FortuneWheelManager::onDestroy() {
    if (instance == this) instance = nullptr;
}

void FortuneWheelManager::CheckDate() { isSpinAvailable = eng::Prefs::getInt("isSpinAvailable") > 0; }

void FortuneWheelManager::AvailSpin() { isSpinAvailable = true; }
