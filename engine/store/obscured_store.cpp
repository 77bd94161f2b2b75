/*
 * Holds preference values in memory and seals each one with libsodium's secretbox, its key hashed
 * from a secret. Load opens the stored rows into values_ and sets those that fail aside in
 * unreadable_. Reads look at values_ alone; writes and deletions change it at once and, when there
 * is a key, queue the sealed row or the deletion in pending_. A row that could not be read goes to
 * pendingKeep_ before its key is written or deleted. Commit and Save hand over to the owning
 * PreferenceStore.
 */
#include "engine/store/obscured_store.h"

#include <sodium.h>

#include <bit>

#include "engine/core/log.h"

namespace engine {
namespace {

static_assert(crypto_secretbox_KEYBYTES == 32, "the derived key buffer is sized for secretbox");

// A blob is the nonce, then the authentication tag, then the ciphertext, so it is 24 + 16 = 40
// bytes longer than its plaintext.
constexpr std::size_t kOverhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;

// Lowest byte first whatever the machine: 0x01020304 is stored as 04 03 02 01, and Reader::U32
// puts it together the same way.
void AppendU32(std::vector<unsigned char>& bytes, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<unsigned char>(value >> shift));
}

// Reads the plaintext front to back; any shortfall makes the whole blob unreadable.
class Reader {
public:
    explicit Reader(std::span<const unsigned char> bytes) : bytes_(bytes) {}

    std::optional<unsigned char> Byte() {
        if (bytes_.empty()) return std::nullopt;
        const unsigned char value = bytes_.front();
        bytes_ = bytes_.subspan(1);
        return value;
    }

    std::optional<std::uint32_t> U32() {
        if (bytes_.size() < 4) return std::nullopt;
        std::uint32_t value = 0;
        for (std::size_t index = 0; index < 4; ++index) value |= std::uint32_t{bytes_[index]} << (8 * index);
        bytes_ = bytes_.subspan(4);
        return value;
    }

    // The size comes out of the blob itself, so it is compared with what is left before anything
    // is copied.
    std::optional<std::string> Text(std::size_t size) {
        if (bytes_.size() < size) return std::nullopt;
        std::string text(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(size));
        bytes_ = bytes_.subspan(size);
        return text;
    }

    std::size_t Remaining() const { return bytes_.size(); }

private:
    // Only a view that shrinks from the front; the buffer it was made from has to outlive the
    // reader.
    std::span<const unsigned char> bytes_;
};

// Null for a missing key and also for a value of another type, so a getter of the wrong type
// returns its fallback and converts nothing.
template <typename T, typename Map>
const T* Find(const Map& values, std::string_view key) {
    const auto found = values.find(key);
    return found == values.end() ? nullptr : std::get_if<T>(&found->second);
}

}  // namespace

ObscuredStore::ObscuredStore(PreferenceStore& owner, const ObscuringKeys& keys) : owner_(owner) {
    // sodium_init returns 1 when the library was already initialised, so only a negative result is
    // a failure.
    if (sodium_init() < 0) log::Error("libsodium failed to initialise; obscured values will not be readable");
    // An unkeyed hash brings a secret of any length to the key's size. The same secret gives the
    // same key each time, which is what lets a later run open the rows.
    const auto derive = [](std::string_view secret, Key& key) {
        crypto_generichash(key.data(), key.size(), reinterpret_cast<const unsigned char*>(secret.data()), secret.size(),
                           nullptr, 0);
    };
    hasKey_ = !keys.secret.empty();
    if (hasKey_) derive(keys.secret, secretKey_);
    if (!keys.formerSecret.empty()) derive(keys.formerSecret, formerKey_.emplace());
}

// sodium_memzero is used because a plain fill of memory about to be released may be optimised
// away.
ObscuredStore::~ObscuredStore() {
    sodium_memzero(secretKey_.data(), secretKey_.size());
    if (formerKey_) sodium_memzero(formerKey_->data(), formerKey_->size());
}

void ObscuredStore::Load(std::vector<std::pair<std::string, Blob>> rows,
                         const std::vector<std::pair<std::string, Blob>>& kept, int schemaVersion) {
    values_.clear();
    unreadable_.clear();
    pendingKeep_.clear();
    readable_ = 0;
    int carried = 0;
    const std::size_t rowCount = rows.size();
    for (auto& [key, blob] : rows) {
        if (hasKey_) {
            if (auto value = Unseal(secretKey_, key, blob)) {
                values_.insert_or_assign(std::move(key), std::move(*value));
                ++readable_;
                continue;
            }
        }
        // Only a file from before the profiles had keys of their own is read with the former secret,
        // and what it holds is resealed by the first write, which also moves the file's schema up.
        if (formerKey_ && schemaVersion < 2) {
            if (auto value = Unseal(*formerKey_, key, blob)) {
                // Sealing has to come before the next line, which moves both the key and the value
                // away. Without a key of its own the store can still read the value, but queues
                // nothing.
                if (hasKey_) pending_.insert_or_assign(key, Seal(key, *value));
                values_.insert_or_assign(std::move(key), std::move(*value));
                ++carried;
                ++readable_;
                continue;
            }
        }
        // The row stays on disk: a key file that went missing must not also cost the player the value.
        log::Warn("obscured value '" + key + "' does not authenticate; reading it as absent");
        unreadable_.insert_or_assign(std::move(key), std::move(blob));
    }
    // A value kept from another key, opened by this one: the key that sealed it came back.
    if (hasKey_) {
        for (const auto& [key, blob] : kept) {
            // Only a key whose row failed above is looked up here, so a kept value never replaces
            // one that was read. If several kept blobs share a key, the first that opens wins,
            // since the key is then in values_.
            if (values_.find(key) != values_.end() || unreadable_.find(key) == unreadable_.end()) continue;
            if (auto value = Unseal(secretKey_, key, blob)) {
                log::Info("obscured value '" + key + "' recovered from the values kept under another key");
                // Resealed into its row, after the row it replaces is kept in turn.
                KeepUnreadable(key);
                pending_.insert_or_assign(key, Seal(key, *value));
                values_.insert_or_assign(key, std::move(*value));
                ++readable_;
            }
        }
    }
    if (carried > 0) {
        log::Info("carried " + std::to_string(carried) + " obscured value(s) over to the profile's own key");
    }
    if (!hasKey_ && rowCount > 0) {
        log::Warn("no obscuring key: obscured values read as absent and changes to them stay in memory");
    }
}

// Plaintext: layout byte (so the layout can change later without misreading old blobs), key length
// and key (so a blob moved to another key fails), type tag, value.
ObscuredStore::Blob ObscuredStore::Seal(std::string_view key, const PreferenceValue& value,
                                        unsigned char layout) const {
    // For the key "gold" and the integer 5 the plaintext is 1 + 4 + 4 + 1 + 4 = 14 bytes, and the
    // blob 54.
    Blob plain;
    plain.push_back(layout);
    AppendU32(plain, static_cast<std::uint32_t>(key.size()));
    plain.insert(plain.end(), key.begin(), key.end());
    // The tag is the alternative's position in the variant, and Unseal expects 0 for an integer, 1
    // for a float and 2 for a string. Reordering the alternatives would break the blobs already
    // stored.
    plain.push_back(static_cast<unsigned char>(value.index()));
    if (const auto* number = std::get_if<std::int32_t>(&value)) {
        AppendU32(plain, static_cast<std::uint32_t>(*number));
    } else if (const auto* real = std::get_if<float>(&value)) {
        AppendU32(plain, std::bit_cast<std::uint32_t>(*real));
    } else {
        const std::string& text = std::get<std::string>(value);
        plain.insert(plain.end(), text.begin(), text.end());
    }

    Blob blob(kOverhead + plain.size());
    // A nonce must not repeat under one key, so each seal draws a new one; sealing the same value
    // twice therefore gives different blobs.
    randombytes_buf(blob.data(), crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(blob.data() + crypto_secretbox_NONCEBYTES, plain.data(), plain.size(), blob.data(),
                          secretKey_.data());
    sodium_memzero(plain.data(), plain.size());
    return blob;
}

std::optional<PreferenceValue> ObscuredStore::Unseal(const Key& secretKey, std::string_view key,
                                                     std::span<const unsigned char> blob) {
    // At 40 bytes or fewer there is no plaintext, and the unsigned subtractions below would wrap
    // for a shorter blob.
    if (blob.size() <= kOverhead) return std::nullopt;
    Blob plain(blob.size() - kOverhead);
    if (crypto_secretbox_open_easy(plain.data(), blob.data() + crypto_secretbox_NONCEBYTES,
                                   blob.size() - crypto_secretbox_NONCEBYTES, blob.data(), secretKey.data()) != 0) {
        return std::nullopt;
    }

    Reader reader(plain);
    std::optional<PreferenceValue> value;
    const auto layout = reader.Byte();
    const auto keySize = reader.U32();
    const auto sealedKey = keySize ? reader.Text(*keySize) : std::nullopt;
    const auto type = reader.Byte();
    // A read that fell short leaves its optional empty, and an empty sealedKey never equals the
    // key, so a truncated plaintext ends here without a value.
    if (layout == kLayout && sealedKey == key && type) {
        // Numbers must fill the rest exactly, so stray bytes after them make the value unreadable.
        // A string takes whatever remains, which may be nothing.
        if (*type == 0 && reader.Remaining() == 4) {
            value = static_cast<std::int32_t>(*reader.U32());
        } else if (*type == 1 && reader.Remaining() == 4) {
            value = std::bit_cast<float>(*reader.U32());
        } else if (*type == 2) {
            value = *reader.Text(reader.Remaining());
        }
    }
    sodium_memzero(plain.data(), plain.size());
    return value;
}

std::int32_t ObscuredStore::GetInt(std::string_view key, std::int32_t fallback) const {
    const auto* value = Find<std::int32_t>(values_, key);
    return value ? *value : fallback;
}

float ObscuredStore::GetFloat(std::string_view key, float fallback) const {
    const auto* value = Find<float>(values_, key);
    return value ? *value : fallback;
}

std::string ObscuredStore::GetString(std::string_view key, std::string_view fallback) const {
    const auto* value = Find<std::string>(values_, key);
    return value ? *value : std::string(fallback);
}

// A key whose row could not be opened counts as absent here, just as the getters give their
// fallback for it.
bool ObscuredStore::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void ObscuredStore::SetInt(std::string_view key, std::int32_t value) { Set(key, value); }
void ObscuredStore::SetFloat(std::string_view key, float value) { Set(key, value); }
void ObscuredStore::SetString(std::string_view key, std::string_view value) { Set(key, std::string(value)); }

// The blob is moved out of unreadable_, so a second write to the same key finds nothing there and
// does not queue it again.
void ObscuredStore::KeepUnreadable(std::string_view key) {
    if (const auto found = unreadable_.find(key); found != unreadable_.end()) {
        pendingKeep_.emplace_back(found->first, std::move(found->second));
        unreadable_.erase(found);
    }
}

void ObscuredStore::Set(std::string_view key, PreferenceValue value) {
    if (hasKey_) {
        KeepUnreadable(key);
        // Sealed before values_ takes the value by move below. A second write to the same key
        // replaces the queued one, so only the latest is left.
        pending_.insert_or_assign(std::string(key), Seal(key, value));
    }
    values_.insert_or_assign(std::string(key), std::move(value));
}

void ObscuredStore::DeleteKey(std::string_view key) {
    if (const auto found = values_.find(key); found != values_.end()) values_.erase(found);
    if (hasKey_) {
        KeepUnreadable(key);
        // An empty optional stands for a deletion. It is queued even when values_ had no such key,
        // because an unreadable row may exist under it.
        pending_.insert_or_assign(std::string(key), std::nullopt);
    }
}

void ObscuredStore::DeleteAll() {
    values_.clear();
    // Changes queued earlier are void once everything goes; later ones queue anew. Setting a,
    // deleting all, then setting b leaves only b in pending_, beside the flag.
    pending_.clear();
    pendingDeleteAll_ = hasKey_;
    if (hasKey_) {
        for (auto& [key, blob] : unreadable_) pendingKeep_.emplace_back(key, std::move(blob));
        unreadable_.clear();
    }
}

void ObscuredStore::UseNewSecret(std::string_view secret) {
    sodium_memzero(secretKey_.data(), secretKey_.size());
    // This must stay the same derivation as in the constructor, or rows sealed here could not be
    // opened when the same secret is passed there.
    crypto_generichash(secretKey_.data(), secretKey_.size(), reinterpret_cast<const unsigned char*>(secret.data()),
                       secret.size(), nullptr, 0);
    hasKey_ = !secret.empty();
    // Nothing sealed with the old key is written any more; what the game holds is sealed anew.
    pending_.clear();
    // With an empty secret the values stay readable in memory, but nothing is queued.
    if (!hasKey_) return;
    for (const auto& [key, value] : values_) pending_.insert_or_assign(key, Seal(key, value));
}

void ObscuredStore::Commit() { owner_.Commit(); }
void ObscuredStore::Save() { owner_.Commit(); }

}  // namespace engine
