#include "services/ads_info.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine/core/log.h"
#include "engine/core/outside_input.h"
#include "engine/gfx/texture.h"
#include "engine/os/web_request.h"
#include "services/more_app_controller.h"

namespace brickvolley::MoreApp {
namespace {

namespace fs = std::filesystem;

// A picture downloaded this long ago is fetched again: the feed's pictures change now and then.
constexpr auto kCacheLifetime = std::chrono::hours(24 * 7);

std::span<const std::byte> Bytes(const std::string& text) {
    return {reinterpret_cast<const std::byte*>(text.data()), text.size()};
}

// The cached copy of a picture address: a file named after the address's 64-bit FNV-1a hash.
std::optional<fs::path> CacheFile(const std::optional<fs::path>& folder, const std::string& url) {
    if (!folder) return std::nullopt;
    std::uint64_t hash = 14695981039346656037ull;
    for (const unsigned char c : url) hash = (hash ^ c) * 1099511628211ull;
    char name[32];
    std::snprintf(name, sizeof name, "%016llx.picture", static_cast<unsigned long long>(hash));
    return *folder / name;
}

bool Fresh(const fs::path& file) {
    std::error_code error;
    const auto written = fs::last_write_time(file, error);
    return !error && fs::file_time_type::clock::now() - written < kCacheLifetime;
}

// What a picture's worker hands back: the picture, or why there is none, and a word for the log.
struct Arrived {
    std::shared_ptr<const engine::Texture> texture;
    std::string note;
};

// Decodes a tile's picture within the budget of one picture and what is left of the feed's.
std::shared_ptr<const engine::Texture> DecodeTile(const std::string& bytes, FeedPixelBudget& feed, std::string& error) {
    const auto cost = engine::ReadPictureCost(Bytes(bytes));
    if (cost && cost->pixels <= MoreAppController::kMaxPicturePixels && !feed.Take(cost->pixels)) {
        error = "the feed's pictures would take more than " + std::to_string(MoreAppController::kMaxFeedPixels) +
                " pixels; this one (" + std::to_string(cost->pixels) + ") is left out";
        return nullptr;
    }
    const engine::Texture::Budget budget{MoreAppController::kMaxPictureSide, MoreAppController::kMaxPicturePixels};
    auto texture = engine::Texture::Decode(Bytes(bytes), budget, error);
    if (!texture && cost) feed.Give(cost->pixels);
    return texture;
}

// On a worker: the kept picture of `url`, when there is a fresh one that still decodes.
std::optional<std::any> FromCache(const std::optional<fs::path>& folder, const std::string& url,
                                  const std::shared_ptr<FeedPixelBudget>& feed) {
    const auto file = CacheFile(folder, url);
    if (!file || !Fresh(*file)) return std::nullopt;
    const engine::OutsideInput::File read = engine::OutsideInput::ReadFile(*file, MoreAppController::kMaxPictureBytes);
    if (!read.read()) return std::nullopt;
    std::string problem;
    auto texture = DecodeTile(read.text, *feed, problem);
    std::error_code error;
    if (!texture) {
        fs::remove(*file, error);  // damaged, or no longer fits: download it again
        return std::nullopt;
    }
    return Arrived{std::move(texture), {}};
}

// On a worker; a word for the log when the picture cannot be kept.
std::string IntoCache(const std::optional<fs::path>& folder, const std::string& url, const std::string& bytes) {
    const auto file = CacheFile(folder, url);
    if (!file) return {};
    std::error_code error;
    fs::create_directories(file->parent_path(), error);
    fs::path temporary = *file;
    temporary += ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            fs::remove(temporary, error);
            return "cannot keep a picture in " + file->parent_path().string();
        }
    }
    fs::rename(temporary, *file, error);
    return {};
}

}  // namespace

FeedPixelBudget::FeedPixelBudget(std::int64_t pixels) : left_(pixels) {}

bool FeedPixelBudget::Take(std::int64_t pixels) {
    std::int64_t left = left_.load();
    do {
        if (pixels > left) return false;
    } while (!left_.compare_exchange_weak(left, left - pixels));
    return true;
}

void FeedPixelBudget::Give(std::int64_t pixels) { left_ += pixels; }

engine::Routine AdsItemType1::LoadSprite(std::shared_ptr<FeedPixelBudget> feed) {
    if (imageUrl.empty()) co_return;  // nothing to show: the tile stays loading
    const std::string url = imageUrl;
    if (!feed) feed = std::make_shared<FeedPixelBudget>(MoreAppController::kMaxFeedPixels);
    const std::optional<fs::path> folder = MoreAppController::pictureCache;
    // The kept copy is read, and either picture decoded, on the download's worker: a frame never waits for them.
    engine::WebRequestOptions options;
    options.timeoutSeconds = MoreAppController::requestTimeoutSeconds;
    options.maxBytes = MoreAppController::kMaxPictureBytes;
    options.lookup = [folder, url, feed] { return FromCache(folder, url, feed); };
    options.prepare = [folder, url, feed](const std::string& body, std::string& error) -> std::any {
        auto texture = DecodeTile(body, *feed, error);
        if (!texture) return {};
        return Arrived{std::move(texture), IntoCache(folder, url, body)};
    };
    const auto request = engine::WebRequest::Get(url, options);
    // A named awaiter: g++ 12 destroys a temporary of a co_await expression twice when the routine is
    // stopped while waiting, and this one holds the request (see WaitUntil).
    auto answered = engine::WaitUntil([request] { return request->isDone(); });
    co_await answered;
    const auto* arrived = std::any_cast<Arrived>(&request->product());
    if (!request->error().empty() || arrived == nullptr || !arrived->texture) {
        // A picture that does not download or decode, or is over the budget, leaves its tile loading.
        engine::log::Warn("more app: picture " + url + ": " +
                          (request->error().empty() ? std::string("no picture") : request->error()));
        co_return;
    }
    if (!arrived->note.empty()) engine::log::Warn("more app: " + arrived->note);
    sprite = arrived->texture;
}

void PruneCache() {
    if (!MoreAppController::pictureCache) return;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(*MoreAppController::pictureCache, error)) {
        if (entry.path().extension() == ".picture" && !Fresh(entry.path())) fs::remove(entry.path(), error);
    }
}

}  // namespace brickvolley::MoreApp
