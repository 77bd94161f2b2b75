/*
 * Plays an input script against the game: Run reads the text line by line, Execute finds the
 * command and its form in the table from Commands, and the handler drives the engine's input,
 * scenes, preferences and services. Frames run only through RunFrames, which steps the frame loop
 * by kFrameSeconds and counts against frameBudget. A handler that fails leaves its message through
 * Fail, and Run adds the source and line number. After each command Run looks for engine failures
 * and level errors first, and these win over the handler's own result.
 */
#include "app/script_runner.h"

#include <array>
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
#include "engine/input/gamepad_sdl.h"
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

// Splits at any run of whitespace, so a word can hold no space, even between quotes, and a
// carriage return at the end of a line disappears.
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream stream(line);
    std::string word;
    while (stream >> word) words.push_back(word);
    return words;
}

// The whole word must be the number: `1.5` parses, while `1.5s` and `+1.5` give nothing. Infinity
// and NaN are refused as well, so callers need only check the range.
std::optional<double> Number(const std::string& text) {
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// A value too large for long gives nothing rather than a clipped number, and `3.0` is not taken as
// 3.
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
        // The callback cannot end the walk, so once an area is found the remaining objects are
        // passed over and the first match wins.
        if (found != nullptr || !object.activeInHierarchy()) return;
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
        // An active object is not enough: a list component that is itself disabled is passed over.
        if (auto* list = object.GetComponent<engine::RecyclingList>(); list && list->isActiveAndEnabled()) found = list;
    });
    return found;
}

// Whether a tap on the middle of the button would reach it: not hidden by the list's edge or a dialog.
bool Reachable(const engine::Button& button) {
    const auto* layout = button.gameObject().GetComponent<engine::RectTransform>();
    if (layout == nullptr) return false;
    // The ray may hit a child of the button, so the loop climbs through the parents until it meets
    // the button itself. If it meets another button first, that one would take the tap.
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
        if (select == nullptr || select->level != level || select->button == nullptr) return;
        engine::Button* button = select->button;
        // A level that is scrolled out of sight fails Reachable, so a script has to bring it into
        // view with `scroll` before it can click it.
        if (button->interactable && button->isActiveAndEnabled() && Reachable(*button)) found = button;
    });
    return found;
}

// The button a `click` or `longpress` line names: CLASS.OPERATION, or level:N for the level list. Null, with the
// line failed and why, when a player could not reach it now.
engine::Button* NamedButton(ScriptRunner& runner, const std::string& command, const std::string& verb,
                            const std::string& target) {
    // The form lets any word through, since CLASS.OPERATION counts as a placeholder, so this
    // prefix is what tells the two kinds of target apart.
    if (target.starts_with("level:")) {
        // The prefix is six characters long: `level:12` leaves `12`. A bare `level:` or `level:1x`
        // is no whole number and fails the line.
        const auto level = Integer(target.substr(6));
        if (!level || *level < 1) {
            runner.Fail(command + ": level:N needs a level number from 1");
            return nullptr;
        }
        engine::Button* button = LevelButton(*level);
        if (button == nullptr) runner.Fail(command + ": no level button a player could " + verb + " shows level " + target.substr(6));
        return button;
    }
    engine::Button* button = engine::EventSystem::FindButton(target);
    if (button == nullptr) runner.Fail(command + ": no shown, interactable button is bound to " + target);
    return button;
}

// Gives null both when there is no GameControll and when it has no slider; the `slider` command
// reports the two alike.
engine::Slider* AimSlider() {
    brickvolley::GameControll* game = brickvolley::GameControll::instane.get();
    return game != nullptr ? game->slider : nullptr;
}

// `table` is taken by value so that it can grow and be returned without touching the caller's
// rows. The rows of `more` are copied behind it, so Execute comes to them last.
std::vector<ScriptCommand> Joined(std::vector<ScriptCommand> table, const std::vector<ScriptCommand>& more) {
    table.insert(table.end(), more.begin(), more.end());
    return table;
}

}  // namespace

ScriptRunner::ScriptRunner(std::ostream& out) : out_(out) {}
ScriptRunner::~ScriptRunner() = default;

// Always returns false, so that a handler can end with `return runner.Fail(...)`. A later message
// replaces an earlier one.
bool ScriptRunner::Fail(const std::string& message) {
    error_ = message;
    return false;
}

// Returns false if the budget runs out before `count` frames are done or the game asks to quit.
// The handlers ignore the result, because Run tests both conditions after each command; running
// out of budget therefore ends the script early but is no error.
bool ScriptRunner::RunFrames(long count) {
    for (long frame = 0; frame < count; ++frame) {
        // A negative budget means no limit. With a budget of 100 and 90 frames already run, a
        // count of 30 runs 10 frames and stops.
        if (frameBudget >= 0 && framesRun_ >= frameBudget) return false;
        ++framesRun_;
        // Each frame is given the same step however long it really took, so the speed of the
        // machine does not change the time the game is told.
        engine::FrameLoop::RunFrame(kFrameSeconds);
        if (engine::Application::quitRequested()) return false;
    }
    return true;
}

// Returns 0 when the script ends, quits or uses up its budget, 1 when a line of the script fails,
// and 2 when the engine reports a failure or a level cannot start. For 1 and 2 the reason is in
// error_.
int ScriptRunner::Run(const std::string& text, const std::string& sourceName) {
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        // The rest of the line goes from the first `#`, wherever it stands, so no argument can
        // contain one. The line has been counted by now, so blank and comment lines still keep the
        // numbers in messages right.
        if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        const std::vector<std::string> words = Words(line);
        if (words.empty()) continue;
        const bool ok = Execute(words);
        // Tested before `ok`, because a handler may return true although the game failed during
        // its frames: `wait`, for one, ignores what RunFrames returns.
        if (engine::Application::failed()) {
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
            // Gives a message such as `demo.txt:12: wait needs SECONDS`. Only failed script lines
            // get this prefix; the two errors above are the game's own and are kept as they are.
            error_ = sourceName + ":" + std::to_string(number) + ": " + error_;
            return 1;
        }
        // Comes after the error checks, so a line that both fails and asks to quit is still
        // reported as failed.
        if (engine::Application::quitRequested()) break;
        // The same test as in RunFrames: once the budget is spent, the remaining lines are not
        // run, even those that need no frame.
        if (frameBudget >= 0 && framesRun_ >= frameBudget) break;
    }
    return 0;
}

// Succeeds at once if the virtual pad is already attached, so the pad commands can call it each
// time without knowing whether an earlier line did.
bool ScriptRunner::PlugInPad() {
    if (engine::GamepadSdl::virtualAttached()) return true;
    std::string problem;
    if (!engine::GamepadSdl::AttachVirtual(problem)) return Fail("pad: " + problem);
    return true;
}

// `words` must not be empty, as the first word is read unchecked; Run skips blank lines before it
// calls this.
bool ScriptRunner::Execute(const std::vector<std::string>& words) {
    const std::string& name = words[0];
    // A view into `words`, not a copy, so a handler may use it only during its call. For a line of
    // one word it is empty.
    const ScriptArguments arguments = ScriptArguments(words).subspan(1);
    for (const ScriptCommand& command : Commands()) {
        // The first row with this name decides. If none of its forms fits, the usage is reported
        // and no later row is tried, so the forms of one command have to stand together in one
        // row.
        if (command.name != name) continue;
        const ScriptForm* form = command.FormFor(arguments);
        if (form == nullptr) return Fail(std::string(command.usage));
        return form->run(*this, arguments);
    }
    return Fail("unknown command \"" + name + "\"");
}

// Shared by `press`, `drag`, `release` and `exit`: it moves the pointer if the line gave a point,
// then raises the matching event on the play area. World coordinates become screen coordinates
// through the main camera.
bool ScriptRunner::Pointer(PointerAction action, ScriptArguments arguments) {
    // Indexed by the value of the action, so the order has to follow that of PointerAction.
    static constexpr std::array<const char*, 4> kNames{"press", "drag", "release", "exit"};
    const std::string name = kNames[static_cast<std::size_t>(action)];
    engine::PointerArea* area = PlayArea();
    if (area == nullptr) return Fail(name + ": there is no play area in this scene");
    // The forms let through either two arguments (`press`, `drag`) or none (`release`, `exit`), so
    // a first argument means there is a second one too.
    if (!arguments.empty()) {
        const auto x = Number(arguments[0]);
        const auto y = Number(arguments[1]);
        if (!x || !y) return Fail(name + ": X and Y must be numbers");
        const engine::Camera* camera = engine::Camera::main();
        if (camera == nullptr) return Fail(name + ": the scene has no camera");
        // Clamped like a real pointer at the screen's edge.
        engine::Input::SetPointerPosition(
            camera->WorldToScreenPoint({static_cast<float>(*x), static_cast<float>(*y)}));
    }
    // Read back from Input rather than taken from the line, so the event carries the position as
    // Input holds it, and `release` and `exit`, which name no point, use the current one.
    const engine::PointerEventData data{engine::Input::pointerPosition()};
    switch (action) {
        case PointerAction::Press:
            // The held state changes before the event is raised, here and for the release, so a
            // listener that asks Input already sees the new state.
            engine::Input::SetPointerHeld(true);
            area->onPointerDown.Raise(data);
            break;
        case PointerAction::Drag:
            // Neither drag nor exit touches the held state; a script sets it with `press` and ends
            // it with `release`.
            area->onDrag.Raise(data);
            break;
        case PointerAction::Release:
            engine::Input::SetPointerHeld(false);
            area->onPointerUp.Raise(data);
            break;
        case PointerAction::Exit:
            area->onPointerExit.Raise(data);
            break;
    }
    return true;
}

// The commands in the order of the README's table; the ad networks' and remote settings' own are in script_ads.
const std::vector<ScriptCommand>& ScriptRunner::Commands() {
    using Arguments = ScriptArguments;
    // Built on the first call and shared between runners, which is why each handler gets its
    // runner as a parameter and captures nothing.
    static const std::vector<ScriptCommand> commands = Joined({
        {"start", "[SCENE]", [](ScriptRunner& runner, Arguments arguments) {
             long scene = brickvolley::scenes::kBoot;
             if (!arguments.empty()) {
                 const auto parsed = Integer(arguments[0]);
                 // Compared while still a long, so a huge number is refused here and cannot turn
                 // into a valid scene in the cast to int below.
                 if (!parsed || (*parsed != brickvolley::scenes::kBoot && *parsed != brickvolley::scenes::kPlay &&
                                 *parsed != brickvolley::scenes::kMenu)) {
                     return runner.Fail("start: unknown scene \"" + arguments[0] + "\" (0 boot, 1 play, 2 menu)");
                 }
                 scene = *parsed;
             }
             engine::SceneManager::LoadSceneNow(static_cast<int>(scene));
             runner.started_ = true;
             // Run until the scene's start-up is done; the boot scene hands over at the end of its first frame.
             runner.RunFrames(1);
             if (scene == brickvolley::scenes::kBoot) runner.RunFrames(1);
             return true;
         }, "start takes at most a scene number"},
        {"wait", "SECONDS", [](ScriptRunner& runner, Arguments arguments) {
             const auto seconds = Number(arguments[0]);
             if (!seconds || *seconds < 0.0 || *seconds > 36000.0) {
                 return runner.Fail("wait: SECONDS must be a number from 0 to 36000");
             }
             // Rounds to the nearest whole frame, so a wait shorter than half a frame runs none.
             // If a frame were 1/60 s, 0.5 would give 30 frames. The limit above also keeps the
             // quotient within what lround can return.
             runner.RunFrames(std::lround(*seconds / kFrameSeconds));
             return true;
         }, "wait needs SECONDS"},
        {"frames", "N", [](ScriptRunner& runner, Arguments arguments) {
             const auto count = Integer(arguments[0]);
             if (!count || *count < 0 || *count > 2160000) {
                 return runner.Fail("frames: N must be a whole number from 0 to 2160000");
             }
             runner.RunFrames(*count);
             return true;
         }, "frames needs N"},
        {"press", "X Y", [](ScriptRunner& runner, Arguments arguments) { return runner.Pointer(PointerAction::Press, arguments); },
         "press needs X and Y in world units"},
        {"drag", "X Y", [](ScriptRunner& runner, Arguments arguments) { return runner.Pointer(PointerAction::Drag, arguments); },
         "drag needs X and Y in world units"},
        {"release", "", [](ScriptRunner& runner, Arguments arguments) { return runner.Pointer(PointerAction::Release, arguments); },
         "release takes no arguments"},
        {"exit", "", [](ScriptRunner& runner, Arguments arguments) { return runner.Pointer(PointerAction::Exit, arguments); },
         "exit takes no arguments"},
        {"slider", "down|up|VALUE", [](ScriptRunner& runner, Arguments arguments) {
             engine::Slider* slider = AimSlider();
             if (slider == nullptr) return runner.Fail("slider: there is no aim slider in this scene");
             if (!slider->isActiveAndEnabled()) return runner.Fail("slider: the slider is not shown");
             // `down` and `up` only raise the slider's pointer events and set no value here; a
             // full drag is `down`, one or more values, then `up`.
             if (arguments[0] == "down") {
                 slider->onPointerDown.Raise();
             } else if (arguments[0] == "up") {
                 slider->onPointerUp.Raise();
             } else {
                 // VALUE makes the form accept any word, so a misspelt `dwon` also arrives here
                 // and is refused as no number.
                 const auto value = Number(arguments[0]);
                 if (!value || *value < 0.0 || *value > 1.0) return runner.Fail("slider: VALUE must be a number from 0 to 1");
                 slider->SetValue(static_cast<float>(*value));
             }
             return true;
         }, "slider needs down, up or a VALUE from 0 to 1"},
        {"click", "CLASS.OPERATION|level:N", [](ScriptRunner& runner, Arguments arguments) {
             engine::Button* button = NamedButton(runner, "click", "tap", arguments[0]);
             // NamedButton has already set the message, so a plain false is enough.
             if (button == nullptr) return false;
             button->Click();
             return true;
         }, "click needs CLASS.OPERATION or level:N"},
        {"longpress", "CLASS.OPERATION|level:N", [](ScriptRunner& runner, Arguments arguments) {
             engine::Button* button = NamedButton(runner, "longpress", "press", arguments[0]);
             if (button == nullptr) return false;
             // Without listeners the event would do nothing and the line would seem to have
             // worked, so this fails instead.
             if (!button->onLongPress.HasListeners()) return runner.Fail("longpress: " + arguments[0] + " takes no long press");
             button->onLongPress.Raise();
             return true;
         }, "longpress needs CLASS.OPERATION or level:N"},
        {"scroll", "ROWS", [](ScriptRunner& runner, Arguments arguments) {
             const auto rows = Number(arguments[0]);
             if (!rows || std::fabs(*rows) > 100000.0) return runner.Fail("scroll: ROWS must be a number");
             engine::RecyclingList* list = ShownList();
             if (list == nullptr) return runner.Fail("scroll: there is no scrolling list in this scene");
             // Rows become a distance through the row height: 2.5 rows of height 100 scroll by
             // 250, and a negative ROWS gives a negative distance.
             list->ScrollBy(static_cast<float>(*rows) * list->rowHeight);
             return true;
         }, "scroll needs ROWS"},
        {"prefs", "set KEY VALUE", [](ScriptRunner&, Arguments arguments) {
             const std::string& key = arguments[1];
             const std::string& value = arguments[2];
             // The look of the value picks the stored type: `5` is stored as an int, `5.0` as a
             // float and `abc` as text. A whole number outside 32 bits, such as 3000000000, falls
             // through and is stored as a float.
             if (const auto integer = Integer(value); integer && *integer >= INT32_MIN && *integer <= INT32_MAX) {
                 engine::Preferences::SetInt(key, static_cast<std::int32_t>(*integer));
             } else if (const auto real = Number(value)) {
                 engine::Preferences::SetFloat(key, static_cast<float>(*real));
             } else {
                 engine::Preferences::SetString(key, value);
             }
             return true;
         }, "prefs needs: prefs set KEY VALUE"},
        {"back", "", [](ScriptRunner& runner, Arguments) {
             // The key is read during a frame; one frame shows what it did.
             engine::Input::PressBack();
             runner.RunFrames(1);
             return true;
         }, "back takes no arguments"},
        {"key", "NAME", [](ScriptRunner& runner, Arguments arguments) {
             const std::optional<engine::Key> key = engine::Input::KeyNamed(arguments[0]);
             if (!key) {
                 return runner.Fail("key: unknown key \"" + arguments[0] +
                                    "\" (Left, Right, Space, Return, r, f, Escape, F11)");
             }
             // As the window's keyboard hands it over; one frame shows what it did.
             engine::Input::PressKey(*key);
             runner.RunFrames(1);
             return true;
         }, "key needs NAME (Left, Right, Space, Return, r, f, Escape, F11)"},
        // Through SDL's virtual pad, plugged in at the first pad line, as a real pad reaches the game.
        {"pad",
         {{"axis X Y", [](ScriptRunner& runner, Arguments arguments) {
               const auto x = Number(arguments[1]);
               const auto y = Number(arguments[2]);
               // Each axis is checked by itself, so a corner such as 1 1 is accepted although it
               // lies further than 1 from the centre.
               if (!x || !y || std::fabs(*x) > 1.0 || std::fabs(*y) > 1.0) {
                   return runner.Fail("pad axis: X and Y must be numbers from -1 to 1");
               }
               // The values are checked first, so a line with bad numbers fails without plugging
               // in a pad.
               if (!runner.PlugInPad()) return false;
               engine::GamepadSdl::SetVirtualStick({static_cast<float>(*x), static_cast<float>(*y)});
               // Pumped before the frame so that this frame can see the new position. Nothing here
               // puts the stick back; a later `pad axis 0 0` has to centre it.
               engine::GamepadSdl::Pump();
               runner.RunFrames(1);
               return true;
           }},
          {"unplug", [](ScriptRunner& runner, Arguments) {
               engine::GamepadSdl::DetachVirtual();
               runner.RunFrames(1);
               return true;
           }},
          {"BUTTON", [](ScriptRunner& runner, Arguments arguments) {
               // Lines that start with `axis` or `unplug` do not get here, as those are leading
               // words of the other forms; `pad axis 1` gets the usage text.
               const std::optional<engine::PadButton> button = engine::Gamepad::ButtonNamed(arguments[0]);
               if (!button) {
                   return runner.Fail("pad: unknown button \"" + arguments[0] +
                                      "\" (a, b, x, y, back, start, up, down, left, right)");
               }
               if (!runner.PlugInPad()) return false;
               // Down for one frame, then up, as a quick press.
               engine::GamepadSdl::SetVirtualButton(*button, true);
               engine::GamepadSdl::Pump();
               runner.RunFrames(1);
               // The release gets a frame of its own, so the next script line starts with the
               // button up and one `pad BUTTON` line costs two frames of the budget.
               engine::GamepadSdl::SetVirtualButton(*button, false);
               engine::GamepadSdl::Pump();
               runner.RunFrames(1);
               return true;
           }}},
         "pad needs: pad BUTTON, pad axis X Y or pad unplug"},
        {"focus", "on|off", [](ScriptRunner&, Arguments arguments) {
             engine::FrameLoop::SendApplicationFocus(arguments[0] == "on");
             return true;
         }, "focus needs on or off"},
        // As a window manager does it: the focus goes before the window hides, and comes back after it shows.
        {"minimise", "", [](ScriptRunner&, Arguments) {
             engine::FrameLoop::SendApplicationFocus(false);
             engine::FrameLoop::SendApplicationPause(true);
             return true;
         }, "minimise takes no arguments"},
        {"restore", "", [](ScriptRunner&, Arguments) {
             engine::FrameLoop::SendApplicationPause(false);
             engine::FrameLoop::SendApplicationFocus(true);
             return true;
         }, "restore takes no arguments"},
        {"quit", "", [](ScriptRunner&, Arguments) {
             // The notice goes out before the quit is requested. After this line Run sees the
             // request and leaves its loop, so no further frame runs.
             engine::FrameLoop::SendApplicationQuit();
             engine::Application::Quit(0);
             return true;
         }, "quit takes no arguments"},
        {"network", "online|offline", [](ScriptRunner&, Arguments arguments) {
             engine::Network::SetMode(arguments[0] == "online" ? engine::Network::Mode::Online
                                                               : engine::Network::Mode::Offline);
             return true;
         }, "network needs online or offline"},
        {"leaderboard", "fail signin|report|none", [](ScriptRunner&, Arguments arguments) {
             using Failure = engine::sdk::LeaderboardService::Failure;
             // arguments[0] is the word `fail`. The form has already limited the second word, so
             // what is neither `signin` nor `report` is `none`.
             const Failure failure = arguments[1] == "signin"   ? Failure::SignIn
                                     : arguments[1] == "report" ? Failure::Report
                                                                : Failure::None;
             engine::sdk::LeaderboardService::Instance().FailNext(failure);
             return true;
         }, "leaderboard needs: leaderboard fail signin|report|none"},
        {"feed", "wait", [](ScriptRunner& runner, Arguments) {
             // The feed and its pictures come from worker threads: wait for their answers in real time, then
             // take them in; the game's own time does not move meanwhile.
             const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
             // Counted again after each round, since an answer taken in by RunDue may start
             // further requests, as a feed does for its pictures. The 30 s cover the whole wait,
             // not each request.
             while (engine::WebRequest::InFlight() > 0) {
                 const auto left =
                     std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
                 if (left.count() <= 0) return runner.Fail("feed wait: no answer within 30 s");
                 engine::MainThread::WaitForPost(std::min(left, std::chrono::milliseconds(200)));
                 engine::MainThread::RunDue();
             }
             return true;
         }, "feed needs: feed wait"},
        {"clock", "YYYY-MM-DD HH:MM:SS", [](ScriptRunner& runner, Arguments arguments) {
             // Date and time are two words on the line and are joined again with one space for the
             // parser. The form checks no digits, so a malformed moment is refused here.
             const auto moment = engine::LocalClock::ParseLocal(arguments[0] + " " + arguments[1]);
             if (!moment) return runner.Fail("clock needs a local date and time: clock YYYY-MM-DD HH:MM:SS");
             engine::LocalClock::UseFixedClock(*moment);
             return true;
         }, "clock needs a local date and time: clock YYYY-MM-DD HH:MM:SS"},
        {"screenshot", "FILE", [](ScriptRunner& runner, Arguments arguments) {
             if (!runner.screenshotsAllowed) return runner.Fail("screenshot: not allowed in this run");
             // Opened at the first screenshot and kept by the runner for later ones, so a script
             // that takes none needs no display.
             if (!runner.display_) runner.display_ = engine::Display::OpenOffscreen();
             if (!runner.display_) return runner.Fail("screenshot: no offscreen display could be opened");
             if (const auto shot = runner.display_->SaveScreenshot(arguments[0]); !shot) {
                 return runner.Fail("screenshot: " + shot.error);
             }
             return true;
         }, "screenshot needs FILE"},
        {"dump", "", [](ScriptRunner& runner, Arguments) {
             // An indent of -1 puts the whole state on one line, so each dump is one line of
             // output. The replace handler puts U+FFFD in place of invalid UTF-8, where the
             // default handler would throw.
             runner.out_ << DumpState().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
             // Flushed so that a program reading the output gets this dump now and not when the
             // buffer fills or the run ends.
             runner.out_.flush();
             return true;
         }, "dump takes no arguments"},
    }, AdsCommands());
    return commands;
}

}  // namespace app
