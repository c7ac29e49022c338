// "store.json" is read at every start and may be damaged or written by anyone with access to
// the data folder. Whatever it holds, reading must not crash, and what reads must write back
// to a text that reads again the same way.
#include "shell/StoreFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto file = StoreFile::decode(bytes);
    if (!file) return 0;
    for (const auto& item : file->items) {
        (void)item.subtitle();
        (void)item.symbol();
        (void)item.isImage();
        (void)item.fileURL();
    }
    const std::string text = file->encode();
    const auto again = StoreFile::decode(text);
    if (!again) std::abort();
    if (again->encode() != text) std::abort();
    return 0;
}
