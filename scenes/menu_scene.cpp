// The menu scene, for now only the way back into play: one button that starts
// the highest level unlocked. The diamond windows stand ready for the menu's
// own shop button.
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/gfx/camera.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "flow/back_device_game.h"
#include "game/game_controll.h"
#include "scenes/panels.h"
#include "scenes/scene_kit.h"
#include "scenes/scenes.h"

namespace brickvolley::scenes {

void BuildMenuScene() {
    BuildPersistentObjects();
    engine::GameObject& camera = kit::Object("Main Camera");
    camera.AddComponent<engine::Camera>().backgroundColor = kit::palette::kBackground;

    engine::GameObject& canvas = engine::GameObject::Create("Canvas");
    canvas.AddComponent<engine::Canvas>();
    canvas.AddComponent<engine::RectTransform>().Stretch();
    engine::GameObject& title = kit::Ui("Title", canvas, {0.5f, 0.5f}, {0.0f, 260.0f}, {640.0f, 120.0f});
    kit::AddText(title, "Brickvolley", 96.0f, kit::palette::kGold);
    kit::MakeButton(canvas, "ButtonPlay", {0.5f, 0.5f}, {0.0f, -40.0f}, {360.0f, 120.0f}, kit::palette::kAccent,
                    engine::Shape::IconPlay, "Play", "Menu.Play", [] {
                        GameControll::levelPlaying = GameControll::FirstUnwonLevel();
                        BackDeviceGame::status = 0;
                        engine::SceneManager::LoadScene(kPlay);
                    });
    BuildWalletWindows(canvas);
}

}  // namespace brickvolley::scenes
