// The cross-promotion feed parser: the input is the answer of the feed
// service. A feed of the wrong shape is rejected as a whole (the parser's
// verdict); a crash, a sanitizer report or a hang is a fault. Only the parser
// runs: a feed that parses would make the game download its pictures.
#include <cstddef>
#include <cstdint>
#include <string>

#include "services/parse.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const brickvolley::MoreApp::AdsInfo info =
            brickvolley::MoreApp::Parse(std::string(reinterpret_cast<const char*>(data), size)).GetAdsInfo();
        // Touch what the panel would read.
        std::size_t length = info.smart_more_app.small_ad.size();
        if (info.smart_more_app.big_ad) length += info.smart_more_app.big_ad->storeUrl.size();
        if (info.more_app) length += info.more_app->imageUrl.size() + static_cast<std::size_t>(info.more_app->stars & 1);
        (void)length;
    } catch (const brickvolley::MoreApp::FeedRejected&) {
    }
    return 0;
}
