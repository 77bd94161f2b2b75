/*
 * Decodes a GIF held in memory into RGBA pixels by walking its records with giflib, whose
 * functions are bound at run time into a table of pointers. Read feeds giflib from a cursor over
 * the caller's bytes, so no file is opened. The walk remembers the transparent index from
 * extension records until an image record arrives, then reads that frame's rows, maps them through
 * a colour table and returns. Once the GIF is open, each return path closes it first, and whatever
 * points into giflib's file object is used before that.
 */
#include "engine/gfx/gif_decoder.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>

#include "engine/os/shared_library.h"

namespace engine {
namespace {

// Each pointer takes its type from the giflib header, so calls through the table are type-checked
// like direct ones.
struct Giflib {
    decltype(&DGifOpen) Open = nullptr;
    decltype(&DGifCloseFile) CloseFile = nullptr;
    decltype(&DGifGetRecordType) GetRecordType = nullptr;
    decltype(&DGifGetImageDesc) GetImageDesc = nullptr;
    decltype(&DGifGetLine) GetLine = nullptr;
    decltype(&DGifGetExtension) GetExtension = nullptr;
    decltype(&DGifGetExtensionNext) GetExtensionNext = nullptr;
    decltype(&GifErrorString) ErrorString = nullptr;
};

// Each symbol string has to name the function its field was typed after; the compiler cannot
// compare the two. A null result means failure, with the reason in `error`.
const Giflib* LoadGiflib(std::string& error) {
    return SharedLibrary::OpenOnce<Giflib>(
        "libgif.so.7",
        [](SharedLibrary& library, Giflib& gif) {
            library.Bind(gif.Open, "DGifOpen");
            library.Bind(gif.CloseFile, "DGifCloseFile");
            library.Bind(gif.GetRecordType, "DGifGetRecordType");
            library.Bind(gif.GetImageDesc, "DGifGetImageDesc");
            library.Bind(gif.GetLine, "DGifGetLine");
            library.Bind(gif.GetExtension, "DGifGetExtension");
            library.Bind(gif.GetExtensionNext, "DGifGetExtensionNext");
            library.Bind(gif.ErrorString, "GifErrorString");
        },
        error);
}

// `at` never passes bytes.size(): Read alone moves it, by no more than what is left, so the
// subtraction there cannot wrap.
struct Source {
    std::span<const std::byte> bytes;
    std::size_t at = 0;
};

// Near the end this hands over fewer bytes than wanted, then none, and giflib takes the short
// count as a read error. With 10 bytes left and 16 wanted, it copies 10 and returns 10.
int Read(GifFileType* file, GifByteType* into, int wanted) {
    auto* source = static_cast<Source*>(file->UserData);
    const std::size_t count = std::min(static_cast<std::size_t>(std::max(wanted, 0)), source->bytes.size() - source->at);
    std::memcpy(into, source->bytes.data() + source->at, count);
    source->at += count;
    return static_cast<int>(count);
}

}  // namespace

std::optional<GifFrame> DecodeFirstGifFrame(std::span<const std::byte> bytes, int maxSide, std::int64_t maxPixels,
                                            std::string& error) {
    const Giflib* gif = LoadGiflib(error);
    if (gif == nullptr) {
        error = "cannot decode GIF pictures: " + error;
        return std::nullopt;
    }
    // giflib has no words for some of its errors (a null text), and leaves others unset.
    const auto reason = [gif](int errorCode) {
        const char* text = gif->ErrorString(errorCode);
        return std::string(text != nullptr ? text : "the GIF is damaged");
    };
    // Has to outlive `file`: giflib keeps this address as UserData and reads through it on later
    // calls.
    Source source{bytes};
    int code = 0;
    GifFileType* file = gif->Open(&source, Read, &code);
    if (file == nullptr) {
        error = "picture does not decode: " + reason(code);
        return std::nullopt;
    }
    // Callers build `why` from file->Error before this runs, which matters because CloseFile frees
    // `file`.
    const auto fail = [&](const std::string& why) {
        error = "picture does not decode: " + why;
        gif->CloseFile(file, &code);
        return std::nullopt;
    };
    // -1 means no transparent colour: pixel indices are bytes, 0 to 255, so none can equal it.
    int transparent = -1;
    while (true) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (gif->GetRecordType(file, &record) != GIF_OK) return fail(reason(file->Error));
        if (record == TERMINATE_RECORD_TYPE) return fail("the GIF has no frame");
        if (record == EXTENSION_RECORD_TYPE) {
            int kind = 0;
            GifByteType* block = nullptr;
            if (gif->GetExtension(file, &kind, &block) != GIF_OK) return fail(reason(file->Error));
            // A graphic control block names the colour that stays see-through in the frame after it.
            if (kind == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4) {
                transparent = (block[1] & 1) != 0 ? block[4] : -1;
            }
            // The remaining sub-blocks are read through to the null that ends them, so the next
            // GetRecordType starts on a record and not inside this extension.
            while (block != nullptr) {
                if (gif->GetExtensionNext(file, &block) != GIF_OK) return fail(reason(file->Error));
            }
            continue;
        }
        if (record != IMAGE_DESC_RECORD_TYPE) continue;
        if (gif->GetImageDesc(file) != GIF_OK) return fail(reason(file->Error));
        const GifImageDesc& frame = file->Image;
        if (frame.Width <= 0 || frame.Height <= 0) return fail("a frame of no size");
        // Tested before anything is allocated for the frame. The product is taken in 64 bits:
        // 50000 by 50000 is 2,500,000,000, more than a 32-bit int holds.
        if (frame.Width > maxSide || frame.Height > maxSide ||
            static_cast<std::int64_t>(frame.Width) * frame.Height > maxPixels) {
            error = "picture too large (a frame of " + std::to_string(frame.Width) + "x" + std::to_string(frame.Height) + ")";
            gif->CloseFile(file, &code);
            return std::nullopt;
        }
        // A frame's own colour table wins over the one shared by the whole GIF.
        const ColorMapObject* colours = frame.ColorMap != nullptr ? frame.ColorMap : file->SColorMap;
        if (colours == nullptr || colours->Colors == nullptr) return fail("a frame without colours");
        const auto width = static_cast<std::size_t>(frame.Width);
        const auto height = static_cast<std::size_t>(frame.Height);
        std::vector<GifPixelType> indices(width * height);
        // A frame cut short shows what arrived, as browsers show it; the rows that did not stay see-through.
        std::vector<bool> rowRead(height, false);
        std::size_t rowsRead = 0;
        // Interlaced frames arrive in four passes of rows: every eighth from 0, every eighth from 4,
        // every fourth from 2, every second from 1.
        const std::size_t starts[] = {0, 4, 2, 1};
        const std::size_t steps[] = {8, 8, 4, 2};
        const int passes = frame.Interlace ? 4 : 1;
        bool cutShort = false;
        // Ten interlaced rows arrive as 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9. A pass whose
        // first row lies past the height reads nothing.
        for (int pass = 0; pass < passes && !cutShort; ++pass) {
            const std::size_t first = frame.Interlace ? starts[pass] : 0;
            const std::size_t step = frame.Interlace ? steps[pass] : 1;
            for (std::size_t row = first; row < height; row += step) {
                if (gif->GetLine(file, indices.data() + row * width, frame.Width) != GIF_OK) {
                    // The failing row stays unmarked even if part of it was decoded, and later
                    // passes are not tried.
                    cutShort = true;
                    break;
                }
                rowRead[row] = true;
                ++rowsRead;
            }
        }
        if (rowsRead == 0) return fail(reason(file->Error));
        GifFrame result{frame.Width, frame.Height, std::vector<std::uint8_t>(width * height * 4)};
        for (std::size_t pixel = 0; pixel < indices.size(); ++pixel) {
            const int index = indices[pixel];
            std::uint8_t* out = result.rgba.data() + pixel * 4;
            if (!rowRead[pixel / width] || index >= colours->ColorCount || index == transparent) {
                std::memset(out, 0, 4);  // a colour the table does not have shows nothing
                continue;
            }
            const GifColorType& colour = colours->Colors[index];
            out[0] = colour.Red;
            out[1] = colour.Green;
            out[2] = colour.Blue;
            out[3] = 255;
        }
        gif->CloseFile(file, &code);
        return result;
    }
}

}  // namespace engine
