/*
 * Plays an input script against the engine without a player. Run cuts the text into lines and
 * words and hands each line to Execute, which checks the arguments and then acts on the scene, the
 * input state or a service. Time in the game moves only when a command runs frames through
 * RunFrames, so a press or click changes state at once but its effects over time need a later wait
 * or frames. A refused command leaves its message in error_, and Run turns that into an exit code.
 * The frame count is shared by all commands and is held against frameBudget.
 */
#include "app/script_runner.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <ostream>
#include <sstream>

#include "app/dump.h"
#include "app/script_ads.h"
#include "engine/core/application.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/frame_loop.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/display.h"
#include "engine/input/input.h"
#include "engine/core/main_thread.h"
#include "engine/os/local_clock.h"
#include "engine/os/web_request.h"
#include "engine/os/network.h"
#include "engine/sdk/leaderboard_service.h"
#include "engine/store/preferences.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/pointer_area.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/recycling_list.h"
#include "engine/ui/slider.h"
#include "flow/select_level.h"
#include "game/game_controll.h"
#include "scenes/scenes.h"

namespace app {
namespace {

// Splits on any run of white space. There is no quoting, so one argument can never contain a
// space.
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream stream(line);
    std::string word;
    while (stream >> word) words.push_back(word);
    return words;
}

// Accepts the text only when all of it is one finite number: "1.5" passes, while "1.5s", "inf",
// "nan" and a leading plus sign do not.
std::optional<double> Number(const std::string& text) {
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Like Number but for whole numbers: "3.0" is refused, and so is a value too large for long.
std::optional<long> Integer(const std::string& text) {
    long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The play area: the pointer area whose events aim the volley.
engine::PointerArea* PlayArea() {
    engine::PointerArea* found = nullptr;
    engine::SceneManager::ForEachObject([&found](engine::GameObject& object) {
        // The walk cannot be stopped early, so once a match is found the later objects are passed
        // over and the first match wins.
        if (found != nullptr || !object.activeInHierarchy()) return;
        // The area is known by its binding's prefix; a scene whose area is bound to another class
        // counts as having no play area.
        if (auto* area = object.GetComponent<engine::PointerArea>(); area && area->binding.starts_with("GameControll.")) {
            found = area;
        }
    });
    return found;
}

// The scroll list that shows now (the menu's level list).
engine::RecyclingList* ShownList() {
    engine::RecyclingList* found = nullptr;
    engine::SceneManager::ForEachObject([&found](engine::GameObject& object) {
        if (found != nullptr || !object.activeInHierarchy()) return;
        if (auto* list = object.GetComponent<engine::RecyclingList>(); list && list->isActiveAndEnabled()) found = list;
    });
    return found;
}

// Whether a tap on the middle of the button would reach it: not hidden by the list's edge or a dialog.
bool Reachable(const engine::Button& button) {
    const auto* layout = button.gameObject().GetComponent<engine::RectTransform>();
    if (layout == nullptr) return false;
    // The ray may hit a label or picture inside the button, so the walk climbs from the hit object
    // through its parents. Meeting this button first means the tap is its own; meeting another
    // button first means that one would take it. Running out of parents means something else lies
    // on top.
    for (engine::GameObject* hit = engine::EventSystem::Raycast(layout->CanvasRect().Center()); hit != nullptr;
         hit = hit->parent()) {
        if (hit == &button.gameObject()) return true;
        if (hit->GetComponent<engine::Button>() != nullptr) return false;
    }
    return false;
}

// The level button showing `level` that a player could tap now.
engine::Button* LevelButton(long level) {
    engine::Button* found = nullptr;
    engine::SceneManager::ForEachObject([&](engine::GameObject& object) {
        if (found != nullptr || !object.activeInHierarchy()) return;
        const auto* select = object.GetComponent<brickvolley::SelectLevel>();
        // Several objects may carry the same level number, so one that fails the tests below does
        // not end the search.
        if (select == nullptr || select->level != level || select->button == nullptr) return;
        engine::Button* button = select->button;
        if (button->interactable && button->isActiveAndEnabled() && Reachable(*button)) found = button;
    });
    return found;
}

// Null both when no GameControll exists in the scene and when it has no slider; callers must test
// before use.
engine::Slider* AimSlider() {
    brickvolley::GameControll* game = brickvolley::GameControll::instane.get();
    return game != nullptr ? game->slider : nullptr;
}

}  // namespace

// Defined here because the header only declares Display, and the unique_ptr needs the complete
// type to delete it.
ScriptRunner::~ScriptRunner() = default;

// Stores the bare message and returns false for the caller to pass on; Run later puts the source
// name and line number in front.
bool ScriptRunner::Fail(const std::string& message) {
    error_ = message;
    return false;
}

// Returns false when cut short by the budget or by a request to quit, true when all frames ran. A
// count of zero or less runs nothing and returns true.
bool ScriptRunner::RunFrames(long count) {
    for (long frame = 0; frame < count; ++frame) {
        // Checked before each frame, so the budget is never passed. With a budget of 100 and 90
        // frames already run, a request for 20 runs 10 and then returns false.
        if (frameBudget >= 0 && framesRun_ >= frameBudget) return false;
        ++framesRun_;
        engine::FrameLoop::RunFrame(kFrameSeconds);
        // Looked at after the frame, so the frame in which the game asks to quit still runs whole
        // and is counted.
        if (engine::Application::quitRequested()) return false;
    }
    return true;
}

// Stops at the first line that fails. After each command the game's own failures are looked at
// before the command's result, so a data failure gives 2 even if the command was also refused.
int ScriptRunner::Run(const std::string& text, const std::string& sourceName) {
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        // Everything from the first '#' on is dropped, wherever it stands, so no argument can
        // contain that character. A line left empty is skipped but still counted, which keeps the
        // line numbers in messages right.
        if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        const std::vector<std::string> words = Words(line);
        if (words.empty()) continue;
        const bool ok = Execute(words);
        if (engine::Application::failed()) {
            // Failures of the game replace the command's message and carry no line number, since
            // they describe the data rather than the script.
            error_ = engine::Application::failureMessage();
            return 2;
        }
        // A level that cannot start shows why on screen; a headless run has nobody to read it and stops.
        if (const brickvolley::GameControll* game = brickvolley::GameControll::instane.get();
            game != nullptr && !game->levelError().empty()) {
            error_ = game->levelError();
            return 2;
        }
        if (!ok) {
            // Gives messages such as "demo.txt:12: wait needs SECONDS".
            error_ = sourceName + ":" + std::to_string(number) + ": " + error_;
            return 1;
        }
        // Quitting and a spent budget both end the script early with exit code 0; the remaining
        // lines are not read.
        if (engine::Application::quitRequested()) break;
        if (frameBudget >= 0 && framesRun_ >= frameBudget) break;
    }
    return 0;
}

// Serves press, drag, release and exit by raising the play area's events directly. All four need a
// play area in an active object, and arguments are checked before the pointer is touched.
bool ScriptRunner::PointerCommand(const std::string& command, const std::vector<std::string>& words) {
    engine::PointerArea* area = PlayArea();
    if (area == nullptr) return Fail(command + ": there is no play area in this scene");
    if (command == "press" || command == "drag") {
        if (words.size() != 3) return Fail(command + " needs X and Y in world units");
        const auto x = Number(words[1]);
        const auto y = Number(words[2]);
        if (!x || !y) return Fail(command + ": X and Y must be numbers");
        const engine::Camera* camera = engine::Camera::main();
        if (camera == nullptr) return Fail(command + ": the scene has no camera");
        // Clamped like a real pointer at the screen's edge.
        engine::Input::SetPointerPosition(
            camera->WorldToScreenPoint({static_cast<float>(*x), static_cast<float>(*y)}));
    } else if (words.size() != 1) {
        // Release and exit take no place of their own; they happen where the last press or drag
        // left the pointer.
        return Fail(command + " takes no arguments");
    }
    // Read back from Input after the move, so the event carries the same position that code
    // polling Input sees.
    const engine::PointerEventData data{engine::Input::pointerPosition()};
    if (command == "press") {
        // The held state changes before the event is raised, here and in release, so a handler
        // that asks Input sees the new state.
        engine::Input::SetPointerHeld(true);
        area->onPointerDown.Raise(data);
    } else if (command == "drag") {
        area->onDrag.Raise(data);
    } else if (command == "release") {
        engine::Input::SetPointerHeld(false);
        area->onPointerUp.Raise(data);
    } else {
        // Reached only for exit, the last of the four commands Execute sends here. The pointer
        // stays held if it was, as when a finger slides off the area.
        area->onPointerExit.Raise(data);
    }
    return true;
}

// Needs at least one word, which Run ensures by skipping empty lines. The result says only whether
// the line was valid: the result of RunFrames is ignored on purpose, because Run checks for
// quitting and a spent budget after every command.
bool ScriptRunner::Execute(const std::vector<std::string>& words) {
    const std::string& command = words[0];
    if (command == "start") {
        if (words.size() > 2) return Fail("start takes at most a scene number");
        long scene = brickvolley::scenes::kBoot;
        if (words.size() == 2) {
            const auto parsed = Integer(words[1]);
            if (!parsed || (*parsed != brickvolley::scenes::kBoot && *parsed != brickvolley::scenes::kPlay &&
                            *parsed != brickvolley::scenes::kMenu)) {
                return Fail("start: unknown scene \"" + words[1] + "\" (0 boot, 1 play, 2 menu)");
            }
            scene = *parsed;
        }
        engine::SceneManager::LoadSceneNow(static_cast<int>(scene));
        started_ = true;
        // Run until the scene's start-up is done; the boot scene hands over at the end of its first frame.
        RunFrames(1);
        if (scene == brickvolley::scenes::kBoot) RunFrames(1);
        return true;
    }
    if (command == "wait") {
        if (words.size() != 2) return Fail("wait needs SECONDS");
        const auto seconds = Number(words[1]);
        if (!seconds || *seconds < 0.0 || *seconds > 36000.0) return Fail("wait: SECONDS must be a number from 0 to 36000");
        // Rounds to the nearest frame at 60 a second: 0.5 gives 30 frames, 0.01 gives 0.6 and so
        // one frame, and 0.005 gives 0.3 and so none.
        RunFrames(std::lround(*seconds / kFrameSeconds));
        return true;
    }
    if (command == "frames") {
        if (words.size() != 2) return Fail("frames needs N");
        const auto count = Integer(words[1]);
        // The same ceiling as wait: 36000 s at 60 frames a second is 2160000 frames.
        if (!count || *count < 0 || *count > 2160000) return Fail("frames: N must be a whole number from 0 to 2160000");
        RunFrames(*count);
        return true;
    }
    if (command == "press" || command == "drag" || command == "release" || command == "exit") {
        return PointerCommand(command, words);
    }
    if (command == "slider") {
        if (words.size() != 2) return Fail("slider needs down, up or a VALUE from 0 to 1");
        engine::Slider* slider = AimSlider();
        if (slider == nullptr) return Fail("slider: there is no aim slider in this scene");
        if (!slider->isActiveAndEnabled()) return Fail("slider: the slider is not shown");
        if (words[1] == "down") {
            // Down and up only raise the events and leave the value alone, while a VALUE sets it
            // without a press. A whole gesture is therefore three lines: down, the value, up.
            slider->onPointerDown.Raise();
        } else if (words[1] == "up") {
            slider->onPointerUp.Raise();
        } else {
            const auto value = Number(words[1]);
            if (!value || *value < 0.0 || *value > 1.0) return Fail("slider: VALUE must be a number from 0 to 1");
            slider->SetValue(static_cast<float>(*value));
        }
        return true;
    }
    if (command == "click") {
        if (words.size() != 2) return Fail("click needs CLASS.OPERATION or level:N");
        if (words[1].starts_with("level:")) {
            // Skips the six characters of "level:", so "level:12" is read as 12. An empty or
            // non-numeric rest is refused by Integer.
            const auto level = Integer(words[1].substr(6));
            if (!level || *level < 1) return Fail("click: level:N needs a level number from 1");
            engine::Button* button = LevelButton(*level);
            if (button == nullptr) return Fail("click: no level button a player could tap shows level " + words[1].substr(6));
            button->Click();
            return true;
        }
        // Any other argument is taken as a binding name. Unlike level:N, this path does not go
        // through Reachable.
        engine::Button* button = engine::EventSystem::FindButton(words[1]);
        if (button == nullptr) return Fail("click: no shown, interactable button is bound to " + words[1]);
        button->Click();
        return true;
    }
    if (command == "prefs") {
        if (words.size() != 4 || words[1] != "set") return Fail("prefs needs: prefs set KEY VALUE");
        const std::string& key = words[2];
        const std::string& value = words[3];
        // The stored type follows from how the value is written: "5" becomes an integer, "5.0" and
        // "3000000000" become floats because they are not 32-bit whole numbers, and anything else
        // is kept as a string.
        if (const auto integer = Integer(value); integer && *integer >= INT32_MIN && *integer <= INT32_MAX) {
            engine::Preferences::SetInt(key, static_cast<std::int32_t>(*integer));
        } else if (const auto real = Number(value)) {
            engine::Preferences::SetFloat(key, static_cast<float>(*real));
        } else {
            engine::Preferences::SetString(key, value);
        }
        return true;
    }
    if (command == "screenshot") {
        if (words.size() != 2) return Fail("screenshot needs FILE");
        if (!screenshotsAllowed) return Fail("screenshot: not allowed in this run");
        // Opened at the first screenshot and kept for the later ones, so scripts that take none
        // never need a display. If opening fails, the next screenshot tries again.
        if (!display_) display_ = engine::Display::OpenOffscreen();
        if (!display_) return Fail("screenshot: no offscreen display could be opened");
        if (const auto shot = display_->SaveScreenshot(words[1]); !shot) return Fail("screenshot: " + shot.error);
        return true;
    }
    if (command == "dump") {
        if (words.size() != 1) return Fail("dump takes no arguments");
        // An indent of -1 keeps the whole dump on one line, as readers of JSON lines need. Invalid
        // UTF-8 in a string is replaced; the default handler would throw instead.
        out_ << DumpState().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
        // Flushed at once so that a program reading the output sees each dump before the script
        // goes on.
        out_.flush();
        return true;
    }
    if (command == "leaderboard") {
        using Failure = engine::sdk::LeaderboardService::Failure;
        if (words.size() != 3 || words[1] != "fail" || (words[2] != "signin" && words[2] != "report" && words[2] != "none")) {
            return Fail("leaderboard needs: leaderboard fail signin|report|none");
        }
        const Failure failure = words[2] == "signin" ? Failure::SignIn : words[2] == "report" ? Failure::Report : Failure::None;
        engine::sdk::LeaderboardService::Instance().FailNext(failure);
        return true;
    }
    if (command == "feed") {
        if (words.size() != 2 || words[1] != "wait") return Fail("feed needs: feed wait");
        // The feed and its pictures come from worker threads: wait for their answers in real time, then take
        // them in; the game's own time does not move meanwhile.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // The count is read again after RunDue, so requests started by the handlers of earlier
        // answers are waited for as well, all within the same 30 s.
        while (engine::WebRequest::InFlight() > 0) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return Fail("feed wait: no answer within 30 s");
            engine::MainThread::WaitForPost(std::min(left, std::chrono::milliseconds(200)));
            engine::MainThread::RunDue();
        }
        return true;
    }
    if (command == "clock") {
        // Date and time arrive as two words because lines are split at spaces, so they are joined
        // again before parsing. A wrong number of words and an unreadable moment share one
        // message.
        const auto moment = words.size() == 3 ? engine::LocalClock::ParseLocal(words[1] + " " + words[2]) : std::nullopt;
        if (!moment) return Fail("clock needs a local date and time: clock YYYY-MM-DD HH:MM:SS");
        engine::LocalClock::UseFixedClock(*moment);
        return true;
    }
    if (command == "back") {
        if (words.size() != 1) return Fail("back takes no arguments");
        // The key is read during a frame; one frame shows what it did.
        engine::Input::PressBack();
        RunFrames(1);
        return true;
    }
    if (command == "scroll") {
        if (words.size() != 2) return Fail("scroll needs ROWS");
        const auto rows = Number(words[1]);
        if (!rows || std::fabs(*rows) > 100000.0) return Fail("scroll: ROWS must be a number");
        engine::RecyclingList* list = ShownList();
        if (list == nullptr) return Fail("scroll: there is no scrolling list in this scene");
        // ROWS may be a fraction or negative: 2.5 rows of height 100 scroll by 250, and -1 scrolls
        // one row the other way.
        list->ScrollBy(static_cast<float>(*rows) * list->rowHeight);
        return true;
    }
    if (command == "minimise" || command == "restore") {
        if (words.size() != 1) return Fail(command + " takes no arguments");
        // As a window manager does it: the focus goes before the window hides, and comes back after it shows.
        const bool minimise = command == "minimise";
        if (minimise) engine::FrameLoop::SendApplicationFocus(false);
        engine::FrameLoop::SendApplicationPause(minimise);
        if (!minimise) engine::FrameLoop::SendApplicationFocus(true);
        return true;
    }
    if (command == "focus") {
        if (words.size() != 2 || (words[1] != "on" && words[1] != "off")) return Fail("focus needs on or off");
        engine::FrameLoop::SendApplicationFocus(words[1] == "on");
        return true;
    }
    if (command == "network") {
        if (words.size() != 2 || (words[1] != "online" && words[1] != "offline")) {
            return Fail("network needs online or offline");
        }
        engine::Network::SetMode(words[1] == "online" ? engine::Network::Mode::Online : engine::Network::Mode::Offline);
        return true;
    }
    if (command == "quit") {
        if (words.size() != 1) return Fail("quit takes no arguments");
        // The quit notice goes out before quitting is requested. No frame follows: Run sees the
        // request after this command and ends the script.
        engine::FrameLoop::SendApplicationQuit();
        engine::Application::Quit(0);
        return true;
    }
    // Asked last, so the commands above win over any of the same name. It writes straight into
    // error_, so a false result already has its message and only an empty one leads to the unknown
    // command below.
    if (const std::optional<bool> done = RunAdsCommand(words, error_)) return *done;
    return Fail("unknown command \"" + command + "\"");
}

}  // namespace app
