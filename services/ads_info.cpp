#include "services/ads_info.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine/core/log.h"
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
std::optional<fs::path> CacheFile(const std::string& url) {
    if (!MoreAppController::pictureCache) return std::nullopt;
    std::uint64_t hash = 14695981039346656037ull;
    for (const unsigned char c : url) hash = (hash ^ c) * 1099511628211ull;
    char name[32];
    std::snprintf(name, sizeof name, "%016llx.picture", static_cast<unsigned long long>(hash));
    return *MoreAppController::pictureCache / name;
}

bool Fresh(const fs::path& file) {
    std::error_code error;
    const auto written = fs::last_write_time(file, error);
    return !error && fs::file_time_type::clock::now() - written < kCacheLifetime;
}

// The kept picture of `url`, when there is a fresh one that still decodes.
std::shared_ptr<const engine::Texture> FromCache(const std::string& url) {
    const auto file = CacheFile(url);
    std::error_code error;
    if (!file || !fs::is_regular_file(*file, error) || !Fresh(*file) ||
        fs::file_size(*file, error) > MoreAppController::kMaxPictureBytes) {
        return nullptr;
    }
    std::ifstream in(*file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    std::string problem;
    auto texture = engine::Texture::Decode(Bytes(bytes.str()), problem);
    if (!texture) fs::remove(*file, error);  // damaged: download it again
    return texture;
}

void IntoCache(const std::string& url, const std::string& bytes) {
    const auto file = CacheFile(url);
    if (!file) return;
    std::error_code error;
    fs::create_directories(file->parent_path(), error);
    fs::path temporary = *file;
    temporary += ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            engine::log::Warn("more app: cannot keep a picture in " + file->parent_path().string());
            fs::remove(temporary, error);
            return;
        }
    }
    fs::rename(temporary, *file, error);
}

}  // namespace

engine::Routine AdsItemType1::LoadSprite() {
    if (imageUrl.empty()) co_return;  // nothing to show: the tile stays loading
    const std::string url = imageUrl;
    if (auto kept = FromCache(url)) {
        sprite = std::move(kept);
        co_return;
    }
    engine::WebRequestOptions options;
    options.timeoutSeconds = MoreAppController::requestTimeoutSeconds;
    options.maxBytes = MoreAppController::kMaxPictureBytes;
    const auto request = engine::WebRequest::Get(url, options);
    // A named awaiter: g++ 12 destroys a temporary of a co_await expression twice when the routine is
    // stopped while waiting, and this one holds the request (see WaitUntil).
    auto answered = engine::WaitUntil([request] { return request->isDone(); });
    co_await answered;
    if (!request->error().empty()) {
        engine::log::Warn("more app: picture " + url + ": " + request->error());
        co_return;
    }
    std::string problem;
    auto texture = engine::Texture::Decode(Bytes(request->text()), problem);
    if (!texture) {
        // A picture that does not decode, or is absurdly large, leaves its tile loading.
        engine::log::Warn("more app: picture " + url + ": " + problem);
        co_return;
    }
    sprite = std::move(texture);
    IntoCache(url, request->text());
}

void PruneCache() {
    if (!MoreAppController::pictureCache) return;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(*MoreAppController::pictureCache, error)) {
        if (entry.path().extension() == ".picture" && !Fresh(entry.path())) fs::remove(entry.path(), error);
    }
}

}  // namespace brickvolley::MoreApp
