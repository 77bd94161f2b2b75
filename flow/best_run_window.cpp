/*
 * Offers a level's stored run and hands it to the replay. Offer looks the run up, keeps it with
 * its level and opens the pop-up; ButtonWatch moves it on to WatchReplay and shows the loading
 * panel. Without a kept run, ButtonWatch only closes the window.
 */
#include "flow/best_run_window.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/ui/text.h"
#include "flow/popup_window.h"
#include "flow/watch_replay.h"
#include "game/control_sound.h"
#include "game/game_controll.h"

namespace brickvolley {
namespace {

constexpr int kMenuScene = 2;

}  // namespace

void BestRunWindow::Awake() {
    if (!instance) instance = this;
}

void BestRunWindow::OnDestroy() {
    if (instance.get() == this) instance = nullptr;
}

bool BestRunWindow::Offer(std::int32_t level) {
    std::optional<Replay> best = WatchReplay::BestRun(level);
    if (!best) return false;
    level_ = level;
    offered_ = best;
    if (title != nullptr) title->text = "Level " + std::to_string(level);
    if (line != nullptr) {
        const std::string score = std::to_string(best->outcome.score);
        line->text = best->outcome.end == ReplayEnd::Won ? "Your best win: score " + score : "Your best try: score " + score;
    }
    // The callback may outlive this component, so it holds a handle and checks it before closing.
    engine::Handle<BestRunWindow> self = this;
    if (window != nullptr) PopupWindow::Open(*window, [self] {
        if (BestRunWindow* open = self.get()) open->CloseWindow();
    });
    return true;
}

void BestRunWindow::ButtonWatch() {
    CloseWindow();
    if (!offered_) return;
    if (ControlSound* sound = ControlSound::instance.get()) sound->PlaySoundButton();
    WatchReplay::Start(std::move(*offered_), WatchReplay::From::LevelList, [] { engine::SceneManager::LoadScene(kMenuScene); });
    // A moved-from optional still counts as filled; the reset makes a second press stop at the
    // check above.
    offered_.reset();
    // Set before the panel is activated, because that loads the play scene.
    GameControll::levelPlaying = level_;
    if (panelLoading != nullptr) panelLoading->SetActive(true);
}

void BestRunWindow::CloseWindow() {
    if (window != nullptr) PopupWindow::Close(*window);
}

}  // namespace brickvolley
