/*
 * Supplies the table rows for the `ads`, `ad` and `remote` script commands. The runner matches a
 * line against a row's forms and hands the handler the words after the command's name, so where a
 * form starts with a literal word, that word is arguments[0] and its value is arguments[1]. The
 * handlers act on static state of the ad and remote-config classes; they use the runner only to
 * report a failure.
 */
#include "app/script_ads.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>

#include <nlohmann/json.hpp>

#include "app/script_runner.h"
#include "engine/core/main_thread.h"
#include "engine/os/remote_config.h"
#include "engine/sdk/ad_network.h"
#include "engine/sdk/ad_screen.h"

namespace app {
namespace {

using engine::sdk::AdNetwork;
using engine::sdk::AdNetworkSettings;

// A value as the service's console would store it: true/false, a whole number, a number, else text.
nlohmann::json RemoteValue(const std::string& text) {
    if (text == "true") return true;
    if (text == "false") return false;
    long long whole = 0;
    // from_chars stops at the first character it cannot use, so the end check is what keeps
    // `12abc` text. `1.5` stops at the point and goes on to the test below, as does a whole number
    // too large for long long, which becomes a double.
    if (const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), whole);
        error == std::errc() && end == text.data() + text.size()) {
        return whole;
    }
    double real = 0.0;
    // from_chars also reads `inf` and `nan`, for which JSON has no number; isfinite leaves them as
    // text.
    if (const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), real);
        error == std::errc() && end == text.data() + text.size() && std::isfinite(real)) {
        return real;
    }
    // Quotes force text: `"5"` gives the string 5, a bare 5 the number. The size check keeps a
    // lone quote mark from counting as both ends.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') return text.substr(1, text.size() - 2);
    return text;
}

}  // namespace

const std::vector<ScriptCommand>& AdsCommands() {
    using Arguments = ScriptArguments;
    static const std::vector<ScriptCommand> commands{
        {"ads",
         {{"fill on|off", [](ScriptRunner&, Arguments arguments) {
               AdNetwork::settings().fillRate = arguments[1] == "on" ? 1.0f : 0.0f;
               return true;
           }},
          {"delay SECONDS", [](ScriptRunner& runner, Arguments arguments) {
               const std::string& text = arguments[1];
               double seconds = 0.0;
               const auto [end, parse] = std::from_chars(text.data(), text.data() + text.size(), seconds);
               // Written as a negated range so that NaN, for which both comparisons are false, is
               // refused too.
               if (parse != std::errc() || end != text.data() + text.size() || !(seconds >= 0.0 && seconds <= 600.0)) {
                   return runner.Fail("ads delay: SECONDS must be a number from 0 to 600");
               }
               AdNetwork::settings().loadDelaySeconds = static_cast<float>(seconds);
               return true;
           }},
          {"fail load|show|none", [](ScriptRunner&, Arguments arguments) {
               using Failure = AdNetworkSettings::Failure;
               AdNetwork::settings().failure = arguments[1] == "load"   ? Failure::Load
                                               : arguments[1] == "show" ? Failure::Show
                                                                        : Failure::None;
               return true;
           }}},
         "ads needs: ads fill on|off, ads delay SECONDS or ads fail load|show|none"},
        {"ad", "close|skip", [](ScriptRunner& runner, Arguments arguments) {
             if (arguments[0] == "close") {
                 if (!engine::sdk::AdScreen::Finish()) return runner.Fail("ad close: no ad is on screen");
                 return true;
             }
             // Asked before Skip so that the message can tell a missing ad from one that refuses
             // to be skipped.
             if (!engine::sdk::AdScreen::status()) return runner.Fail("ad skip: no ad is on screen");
             if (!engine::sdk::AdScreen::Skip()) return runner.Fail("ad skip: the ad on screen cannot be skipped now");
             return true;
         }, "ad needs close or skip"},
        {"remote",
         {{"wait", [](ScriptRunner& runner, Arguments) {
               // The answer comes from another thread; wait for it in real time, then take it in at once.
               const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
               while (engine::RemoteConfig::fetching()) {
                   const auto left =
                       std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
                   if (left.count() <= 0) return runner.Fail("remote wait: no answer within 30 s");
                   // Sleeps 200 ms at most, so that fetching() and the deadline are looked at
                   // again even if nothing is posted; with 50 ms left it sleeps 50.
                   engine::MainThread::WaitForPost(std::min(left, std::chrono::milliseconds(200)));
                   engine::MainThread::RunDue();
               }
               return true;
           }},
          {"drop KEY", [](ScriptRunner&, Arguments arguments) {
               engine::RemoteConfig::Drop(arguments[1]);
               return true;
           }},
          {"KEY VALUE", [](ScriptRunner&, Arguments arguments) {
               // A key named `wait` or `drop` cannot be set here: both are leading words of other
               // forms, and FormFor keeps such lines to those forms.
               engine::RemoteConfig::Set(arguments[0], RemoteValue(arguments[1]));
               return true;
           }}},
         "remote needs: remote KEY VALUE, remote drop KEY or remote wait"},
    };
    return commands;
}

}  // namespace app
