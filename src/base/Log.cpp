/*
 * Sends log lines to stderr, or to the sink when one is set. log() passes each line through
 * escaped(), which walks the bytes with sequenceLength() and rewrites control characters and
 * ill-formed bytes as hex. The mutex guards just the stderr write, so a sink can be called from
 * several threads at once.
 */
#include "base/Log.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <mutex>

namespace base {
namespace {
std::atomic<LogSink> sink{nullptr};
std::mutex writeLock;

// Length of the well-formed UTF-8 sequence starting at s[i] (1 to 4), or 0 when there is none.
std::size_t sequenceLength(std::string_view s, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b = byte(i);
    if (b < 0x80) return 1;
    std::size_t n = 0;
    // The range is narrowed below for E0, ED, F0 and F4, so E0 80 80 is already refused at its
    // second byte.
    unsigned char lo = 0x80, hi = 0xBF; // allowed range of the second byte
    if (b >= 0xC2 && b <= 0xDF) {
        n = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 3;
        if (b == 0xE0) lo = 0xA0; // no overlong forms
        if (b == 0xED) hi = 0x9F; // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4;
        if (b == 0xF0) lo = 0x90;
        if (b == 0xF4) hi = 0x8F; // nothing past U+10FFFF
    } else {
        return 0;
    }
    // Must come before byte(i + 1) is read; a sequence cut off by the end of the text counts as
    // ill-formed.
    if (i + n > s.size()) return 0;
    if (byte(i + 1) < lo || byte(i + 1) > hi) return 0;
    for (std::size_t k = 2; k < n; ++k)
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
    return n;
}

void appendHex(std::string& out, unsigned char b) {
    static constexpr char digits[] = "0123456789abcdef";
    out += "\\x";
    out.push_back(digits[b >> 4]);
    out.push_back(digits[b & 0xF]);
}
} // namespace

std::string escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = sequenceLength(text, i);
        const auto b = static_cast<unsigned char>(text[i]);
        const bool c0 = n == 1 && (b < 0x20 || b == 0x7F);
        // U+0080 to U+009F are encoded as C2 80 to C2 9F, so U+0085 comes out as \xc2\x85.
        const bool c1 = n == 2 && b == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0;
        // Skipping a single byte lets a valid character right after a broken lead byte survive.
        if (n == 0) {
            appendHex(out, b);
            ++i;
        } else if (c0 || c1) {
            for (std::size_t k = 0; k < n; ++k)
                appendHex(out, static_cast<unsigned char>(text[i + k]));
            i += n;
        } else {
            out.append(text.substr(i, n));
            i += n;
        }
    }
    return out;
}

void log(std::string_view line) {
    const std::string safe = escaped(line);
    if (LogSink s = sink.load()) {
        s(safe);
        return;
    }
    std::string out = "Tulo: ";
    out.append(safe);
    out.push_back('\n');
    std::lock_guard lock(writeLock);
    std::fwrite(out.data(), 1, out.size(), stderr);
    std::fflush(stderr);
}

void setLogSink(LogSink s) {
    sink.store(s);
}

} // namespace base
