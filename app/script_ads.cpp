#include "app/script_ads.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/main_thread.h"
#include "engine/os/remote_config.h"
#include "engine/sdk/ad_network.h"
#include "engine/sdk/ad_screen.h"

namespace app {
namespace {

using engine::sdk::AdNetwork;
using engine::sdk::AdNetworkSettings;

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// A value as the service's console would store it: true/false, a whole number, a number, else text.
nlohmann::json RemoteValue(const std::string& text) {
    if (text == "true") return true;
    if (text == "false") return false;
    long long whole = 0;
    if (const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), whole);
        error == std::errc() && end == text.data() + text.size()) {
        return whole;
    }
    double real = 0.0;
    if (const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), real);
        error == std::errc() && end == text.data() + text.size() && std::isfinite(real)) {
        return real;
    }
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') return text.substr(1, text.size() - 2);
    return text;
}

bool Bad(std::string& error, std::string message) {
    error = std::move(message);
    return false;
}

bool AdsCommand(const std::vector<std::string>& words, std::string& error) {
    if (words.size() != 3) return Bad(error, "ads needs: ads fill on|off, ads delay SECONDS or ads fail load|show|none");
    AdNetworkSettings& settings = AdNetwork::settings();
    const std::string& what = words[1];
    const std::string value = Lower(words[2]);
    if (what == "fill") {
        if (value != "on" && value != "off") return Bad(error, "ads fill: say on or off");
        settings.fillRate = value == "on" ? 1.0f : 0.0f;
        return true;
    }
    if (what == "delay") {
        double seconds = 0.0;
        const auto [end, parse] = std::from_chars(words[2].data(), words[2].data() + words[2].size(), seconds);
        if (parse != std::errc() || end != words[2].data() + words[2].size() || !(seconds >= 0.0 && seconds <= 600.0)) {
            return Bad(error, "ads delay: SECONDS must be a number from 0 to 600");
        }
        settings.loadDelaySeconds = static_cast<float>(seconds);
        return true;
    }
    if (what == "fail") {
        if (value == "load") {
            settings.failure = AdNetworkSettings::Failure::Load;
        } else if (value == "show") {
            settings.failure = AdNetworkSettings::Failure::Show;
        } else if (value == "none" || value == "off") {
            settings.failure = AdNetworkSettings::Failure::None;
        } else {
            return Bad(error, "ads fail: say load, show or none");
        }
        return true;
    }
    return Bad(error, "ads: unknown setting \"" + what + "\" (fill, delay or fail)");
}

bool AdCommand(const std::vector<std::string>& words, std::string& error) {
    if (words.size() != 2 || (words[1] != "close" && words[1] != "skip")) return Bad(error, "ad needs close or skip");
    if (words[1] == "close") {
        if (!engine::sdk::AdScreen::Finish()) return Bad(error, "ad close: no ad is on screen");
        return true;
    }
    if (!engine::sdk::AdScreen::status()) return Bad(error, "ad skip: no ad is on screen");
    if (!engine::sdk::AdScreen::Skip()) return Bad(error, "ad skip: the ad on screen cannot be skipped now");
    return true;
}

bool RemoteCommand(const std::vector<std::string>& words, std::string& error) {
    // "wait" and "drop" are the command's own words, never a settings key: `remote wait 5` is a mistake.
    if (words.size() > 1 && words[1] == "wait" && words.size() != 2) return Bad(error, "remote wait takes no arguments");
    if (words.size() > 1 && words[1] == "drop" && words.size() != 3) return Bad(error, "remote drop needs one KEY");
    if (words.size() == 2 && words[1] == "wait") {
        // The answer comes from another thread; wait for it in real time, then take it in at once.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (engine::RemoteConfig::fetching()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return Bad(error, "remote wait: no answer within 30 s");
            engine::MainThread::WaitForPost(std::min(left, std::chrono::milliseconds(200)));
            engine::MainThread::RunDue();
        }
        return true;
    }
    if (words.size() == 3 && words[1] == "drop") {
        engine::RemoteConfig::Drop(words[2]);
        return true;
    }
    if (words.size() == 3) {
        engine::RemoteConfig::Set(words[1], RemoteValue(words[2]));
        return true;
    }
    return Bad(error, "remote needs: remote KEY VALUE, remote drop KEY or remote wait");
}

}  // namespace

std::optional<bool> RunAdsCommand(const std::vector<std::string>& words, std::string& error) {
    if (words.empty()) return std::nullopt;
    if (words[0] == "ads") return AdsCommand(words, error);
    if (words[0] == "ad") return AdCommand(words, error);
    if (words[0] == "remote") return RemoteCommand(words, error);
    return std::nullopt;
}

}  // namespace app
