/*
 * Turns the feed's JSON text into an AdsInfo record. GetAdsInfo walks the document from the root
 * and hands each part to a getter, which looks keys up with Member and converts values with TextOf
 * and ParseDecimal. A wrong container type at the root, "smart_more_app", "small_ad" or "more_app"
 * rejects the whole feed by throwing FeedRejected, while missing keys and unusable values fall
 * back to defaults.
 */
#include "services/parse.h"

#include <charconv>

#include <nlohmann/json.hpp>

#include "engine/core/outside_input.h"

namespace brickvolley::MoreApp {
namespace {

using nlohmann::json;

constexpr int kMaxDepth = 32;

// The pointer refers into `map`, so it is valid only as long as the parsed document lives. Null
// covers both a missing key and a value that is not an object.
const json* Member(const json& map, const char* key) {
    if (!map.is_object()) return nullptr;
    const auto found = map.find(key);
    return found != map.end() ? &*found : nullptr;
}

// Copies the text of `key` into `field` when the object has the key.
void ReadText(const json& map, const char* key, std::string& field) {
    if (const json* value = Member(map, key)) field = Parse::TextOf(*value);
}

}  // namespace

std::optional<std::int32_t> ParseDecimal(std::string_view text) {
    std::string_view digits = text;
    // from_chars takes a '-' only; a '+' is allowed too, but not followed by another sign.
    if (!digits.empty() && digits.front() == '+') {
        digits.remove_prefix(1);
        if (digits.empty() || digits.front() < '0' || digits.front() > '9') return std::nullopt;
    }
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Parsing must reach the end of the text: "12a" stops at the 'a' and yields nothing, as do an
    // empty text, a leading space and 2147483648, which overflows.
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

void Number_level_passed_to_rate::SetRateCondition(std::string_view text) { rate_condition = ParseDecimal(text).value_or(0); }

std::string Parse::TextOf(const json& value) {
    switch (value.type()) {
        // Taken directly because dump would put quotes around it.
        case json::value_t::string: return value.get<std::string>();
        case json::value_t::null: return "";
        case json::value_t::boolean: return value.get<bool>() ? "true" : "false";
        // Numbers, lists and objects become compact JSON, so 5 and "5" read the same to
        // ParseDecimal. The replace handler keeps invalid UTF-8 from throwing.
        default: return value.dump(-1, ' ', false, json::error_handler_t::replace);
    }
}

Number_level_passed_to_rate Parse::getNumber_level_passed_to_rate(const json* map) {
    Number_level_passed_to_rate record;
    if (map == nullptr) return record;
    // Without the key the record keeps its default of 10; a key whose value is no integer, null
    // included, gives 0.
    if (const json* condition = Member(*map, RATE_CONDITION)) record.SetRateCondition(TextOf(*condition));
    return record;
}

AdsItemType2 Parse::getSmartMoreAppItem(const json* map) {
    AdsItemType2 item;
    if (map == nullptr) return item;
    ReadText(*map, URL, item.storeUrl);
    ReadText(*map, IMAGEURL, item.imageUrl);
    return item;
}

AdsItemType2 Parse::GetMoreApp(const json* map) {
    AdsItemType2 item;
    if (map == nullptr) return item;
    ReadText(*map, APPURL, item.storeUrl);
    ReadText(*map, TITLE, item.title);
    ReadText(*map, DESCRIPTION, item.description);
    ReadText(*map, THUMBNAILURL, item.imageUrl);
    // A fractional rating such as 4.5 is not a decimal integer and gives 0 stars.
    if (const json* star = Member(*map, STAR)) item.stars = ParseDecimal(TextOf(*star)).value_or(0);
    return item;
}

AdsInfo Parse::GetAdsInfo() const {
    AdsInfo info;
    // A feed is three levels deep; a document nested far deeper is not one, and writing out
    // its text (TextOf) would recurse once a level.
    std::string problem;
    const std::optional<json> parsed = engine::OutsideInput::ParseJson(JsonData, kMaxDepth, problem);
    if (!parsed) throw FeedRejected("the feed is " + problem);
    const json& root = *parsed;
    if (!root.is_object()) throw FeedRejected("the feed's root is not an object");

    if (const json* rate = Member(root, NUMBER_LEVEL_PASSED_TO_RATE)) {
        // A value that is not an object still makes a record, holding the default threshold.
        info.number_level_passed_to_rate = getNumber_level_passed_to_rate(rate->is_object() ? rate : nullptr);
    }
    if (const json* smart = Member(root, SMART_MORE_APP)) {
        if (!smart->is_object()) throw FeedRejected("\"smart_more_app\" is not an object");
        if (const json* big = Member(*smart, BIG_AD)) {
            // A big_ad that is not an object still makes an entry, with nothing in it.
            info.smart_more_app.big_ad = getSmartMoreAppItem(big->is_object() ? big : nullptr);
        }
        if (const json* small = Member(*smart, SMALL_AD)) {
            if (!small->is_array()) throw FeedRejected("\"small_ad\" is not a list");
            for (const json& entry : *small) {
                // Stricter than for big_ad: one bad entry throws, and the partly filled info is
                // dropped with it.
                if (!entry.is_object()) throw FeedRejected("a \"small_ad\" entry is not an object");
                info.smart_more_app.small_ad.push_back(getSmartMoreAppItem(&entry));
            }
        }
    }
    if (const json* more = Member(root, MORE_APP)) {
        if (!more->is_array()) throw FeedRejected("\"more_app\" is not a list");
        // An empty list leaves more_app unset; a first element that is not an object makes an
        // entry with empty texts.
        if (!more->empty()) {
            const json& first = more->front();
            info.more_app = GetMoreApp(first.is_object() ? &first : nullptr);
        }
    }
    return info;
}

}  // namespace brickvolley::MoreApp
