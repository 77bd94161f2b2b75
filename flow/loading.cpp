/*
 * Starts loading scene 1 in the background and checks once a frame until it is done.
 */
#include "flow/loading.h"

#include "engine/core/scene.h"

namespace brickvolley {

engine::Routine Loading::LoadPlayScene() {
    const std::shared_ptr<engine::AsyncOperation> load = engine::SceneManager::LoadSceneAsync(1);
    while (!load->isDone) co_await engine::NextFrame();
}

}  // namespace brickvolley
