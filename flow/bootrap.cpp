#include "flow/bootrap.h"

#include "engine/core/game_object.h"
#include "engine/core/scene.h"

namespace brickvolley {

void Bootrap::Awake() {
    if (instance && instance.get() != this) {
        engine::Destroy(gameObject());
        return;
    }
    instance = this;
    engine::DontDestroyOnLoad(gameObject());
}

void Bootrap::Start() {
    if (instance.get() == this) engine::SceneManager::LoadScene(nextScene);
}

void Bootrap::OnDestroy() {
    if (instance.get() == this) instance = nullptr;
}

}  // namespace brickvolley
