// Reads the settings record straight from JSON text, in one pass and without a JSON tree: the
// stored value and pasted setup codes are read on the main thread, and building a tree costs
// several times more than the record itself. The result is exactly that of parsing the text
// with base::json::parse and reading it with TuloConfig::fromJson: the same JSON grammar
// (RFC 8259, UTF-8 checked, a leading byte-order mark skipped, a number too big for a double
// refused), the last of two members with the same name wins, and the same forgiving and strict
// member rules; a NUL byte anywhere is refused by both. Values the record does not use are
// checked and skipped without recursion; nesting deeper than base::json::maxDepth is refused, as
// the tree parser refuses it.
#include "shell/TuloConfig.h"

#include <bit>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <map>

namespace {

// A member's value read as the record wants it, or skipped as the wrong type, or broken JSON.
enum class R { ok, wrong, error };

class Reader {
public:
    explicit Reader(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

    void ws() {
        while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t'))
            ++p_;
    }
    bool atEnd() const { return p_ == end_; }
    bool at(char c) {
        ws();
        return p_ < end_ && *p_ == c;
    }

    // One value of any kind, checked and dropped; nesting is kept on a heap stack.
    bool skipValue() {
        std::string open;
        for (;;) {
            ws();
            if (p_ == end_) return false;
            const char c = *p_;
            if (c == '{' || c == '[') {
                if (depth_ + open.size() >= base::json::maxDepth) return false;
                ++p_;
                ws();
                if (p_ < end_ && *p_ == (c == '{' ? '}' : ']')) {
                    ++p_;
                } else {
                    open.push_back(c);
                    if (c == '{' && !memberName(nullptr)) return false;
                    continue;
                }
            } else if (!scalar()) {
                return false;
            }
            // A value is complete: close what it completes, or go on to the next element.
            for (;;) {
                if (open.empty()) return true;
                ws();
                if (p_ == end_) return false;
                const char d = *p_++;
                if (d == ',') {
                    if (open.back() == '{' && !memberName(nullptr)) return false;
                    break;
                }
                if (d != (open.back() == '{' ? '}' : ']')) return false;
                open.pop_back();
            }
        }
    }

    R text(std::string& out) {
        if (!at('"')) return skipped();
        out.clear();
        return string(&out) ? R::ok : R::error;
    }

    R boolean(bool& out) {
        ws();
        if (p_ < end_ && *p_ == 't') return literal("true") ? (out = true, R::ok) : R::error;
        if (p_ < end_ && *p_ == 'f') return literal("false") ? (out = false, R::ok) : R::error;
        return skipped();
    }

    // Whole numbers that fit in 64 bits, written as integers or not (25.0 and 2.5e1 are 25).
    R integer(std::int64_t& out) {
        ws();
        if (p_ == end_ || !(*p_ == '-' || (*p_ >= '0' && *p_ <= '9'))) return skipped();
        std::optional<std::int64_t> whole;
        if (!number(&whole)) return R::error;
        if (!whole) return R::wrong;
        out = *whole;
        return R::ok;
    }

    R texts(std::vector<std::string>& out) {
        out.clear();
        bool good = true;
        const R r = array([&] {
            std::string s;
            const R e = text(s);
            if (e == R::ok) out.push_back(std::move(s));
            if (e == R::wrong) good = false;
            return e;
        });
        return r == R::ok && !good ? R::wrong : r;
    }

    // An object whose members go one by one to `member(name)`, which reads or skips the value.
    template <typename F> R object(F&& member) {
        if (!at('{')) return skipped();
        const Level level(*this);
        if (!level) return R::error;
        ++p_;
        if (at('}')) return ++p_, R::ok;
        for (;;) {
            std::string name;
            if (!memberName(&name)) return R::error;
            if (member(name) == R::error) return R::error;
            ws();
            if (p_ == end_) return R::error;
            const char d = *p_++;
            if (d == '}') return R::ok;
            if (d != ',') return R::error;
        }
    }

    template <typename F> R array(F&& element) {
        if (!at('[')) return skipped();
        const Level level(*this);
        if (!level) return R::error;
        ++p_;
        if (at(']')) return ++p_, R::ok;
        for (;;) {
            if (element() == R::error) return R::error;
            ws();
            if (p_ == end_) return R::error;
            const char d = *p_++;
            if (d == ']') return R::ok;
            if (d != ',') return R::error;
        }
    }

    R skipped() { return skipValue() ? R::wrong : R::error; }
    R skipMember() { return skipValue() ? R::ok : R::error; }

private:
    const char* p_;
    const char* end_;
    std::size_t depth_ = 0; // containers open through object() and array()

    // One container level for as long as it lives; false when it would pass the cap.
    class Level {
    public:
        explicit Level(Reader& r) : r_(r), ok_(r.depth_ < base::json::maxDepth) { ++r_.depth_; }
        Level(const Level&) = delete;
        Level& operator=(const Level&) = delete;
        ~Level() { --r_.depth_; }
        explicit operator bool() const { return ok_; }

    private:
        Reader& r_;
        bool ok_;
    };

    bool memberName(std::string* name) {
        ws();
        if (p_ == end_ || *p_ != '"' || !string(name)) return false;
        ws();
        if (p_ == end_ || *p_ != ':') return false;
        ++p_;
        return true;
    }

    bool scalar() {
        switch (*p_) {
        case '"':
            return string(nullptr);
        case 't':
            return literal("true");
        case 'f':
            return literal("false");
        case 'n':
            return literal("null");
        default:
            return number(nullptr);
        }
    }

    bool literal(std::string_view word) {
        if (static_cast<std::size_t>(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word)
            return false;
        p_ += word.size();
        return true;
    }

    static int hexDigit(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    // Four hex digits after "\u".
    bool hex4(std::uint32_t& out) {
        if (end_ - p_ < 4) return false;
        out = 0;
        for (int i = 0; i < 4; ++i) {
            const int d = hexDigit(*p_++);
            if (d < 0) return false;
            out = out * 16 + static_cast<std::uint32_t>(d);
        }
        return true;
    }

    static void appendUtf8(std::string& out, std::uint32_t cp) {
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }

    // Length of the well-formed UTF-8 sequence at p_ (RFC 3629: no overlong forms, no
    // surrogates, nothing past U+10FFFF), or 0.
    std::size_t utf8Length() const {
        const auto b = [&](std::ptrdiff_t i) { return static_cast<unsigned char>(p_[i]); };
        const std::ptrdiff_t left = end_ - p_;
        const unsigned char c = b(0);
        const auto cont = [&](std::ptrdiff_t i, unsigned char lo, unsigned char hi) {
            return i < left && b(i) >= lo && b(i) <= hi;
        };
        if (c >= 0xC2 && c <= 0xDF) return cont(1, 0x80, 0xBF) ? 2 : 0;
        if (c == 0xE0) return cont(1, 0xA0, 0xBF) && cont(2, 0x80, 0xBF) ? 3 : 0;
        if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF)
            return cont(1, 0x80, 0xBF) && cont(2, 0x80, 0xBF) ? 3 : 0;
        if (c == 0xED) return cont(1, 0x80, 0x9F) && cont(2, 0x80, 0xBF) ? 3 : 0;
        if (c == 0xF0) return cont(1, 0x90, 0xBF) && cont(2, 0x80, 0xBF) && cont(3, 0x80, 0xBF) ? 4 : 0;
        if (c >= 0xF1 && c <= 0xF3)
            return cont(1, 0x80, 0xBF) && cont(2, 0x80, 0xBF) && cont(3, 0x80, 0xBF) ? 4 : 0;
        if (c == 0xF4) return cont(1, 0x80, 0x8F) && cont(2, 0x80, 0xBF) && cont(3, 0x80, 0xBF) ? 4 : 0;
        return 0;
    }

    // A string at the opening quote; decoded into `out` unless it is null.
    bool string(std::string* out) {
        ++p_;
        for (;;) {
            const char* run = p_;
            // Eight bytes at a time while none is a quote, a backslash, a control character
            // or outside ASCII.
            while (end_ - p_ >= 8) {
                std::uint64_t w;
                std::memcpy(&w, p_, 8);
                constexpr std::uint64_t ones = 0x0101010101010101ULL, highs = 0x8080808080808080ULL;
                // The usual zero-byte and less-than tests: exact about whether any byte matches,
                // and the lowest flagged byte is the first match.
                const std::uint64_t quote = w ^ (ones * '"');
                const std::uint64_t slash = w ^ (ones * '\\');
                const std::uint64_t special =
                    (w | ((w - ones * 0x20) & ~w) | ((quote - ones) & ~quote) | ((slash - ones) & ~slash)) &
                    highs;
                if (special) {
                    if constexpr (std::endian::native == std::endian::little)
                        p_ += std::countr_zero(special) / 8;
                    break;
                }
                p_ += 8;
            }
            while (p_ < end_) {
                const auto c = static_cast<unsigned char>(*p_);
                if (c < 0x20 || c == '"' || c == '\\' || c >= 0x80) break;
                ++p_;
            }
            if (out) out->append(run, static_cast<std::size_t>(p_ - run));
            if (p_ == end_) return false;
            const auto c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                ++p_;
                return true;
            }
            if (c < 0x20) return false;
            if (c >= 0x80) {
                const std::size_t n = utf8Length();
                if (n == 0) return false;
                if (out) out->append(p_, n);
                p_ += n;
                continue;
            }
            // An escape.
            if (++p_ == end_) return false;
            const char e = *p_++;
            char plain = 0;
            switch (e) {
            case '"':
                plain = '"';
                break;
            case '\\':
                plain = '\\';
                break;
            case '/':
                plain = '/';
                break;
            case 'b':
                plain = '\b';
                break;
            case 'f':
                plain = '\f';
                break;
            case 'n':
                plain = '\n';
                break;
            case 'r':
                plain = '\r';
                break;
            case 't':
                plain = '\t';
                break;
            case 'u': {
                std::uint32_t cp = 0;
                if (!hex4(cp)) return false;
                if (cp >= 0xDC00 && cp <= 0xDFFF) return false;
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    std::uint32_t low = 0;
                    if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return false;
                    p_ += 2;
                    if (!hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                }
                if (out) appendUtf8(*out, cp);
                continue;
            }
            default:
                return false;
            }
            if (out) out->push_back(plain);
        }
    }

    static double toDouble(std::string_view token) {
        static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
        const std::string z(token);
        return strtod_l(z.c_str(), nullptr, c);
    }

    // A number in JSON's grammar. Too big for a double is broken JSON, as for the tree parser.
    // `whole` gets the value when it is a whole number that fits in 64 bits.
    bool number(std::optional<std::int64_t>* whole) {
        const char* start = p_;
        const auto digit = [&] { return p_ < end_ && *p_ >= '0' && *p_ <= '9'; };
        if (p_ < end_ && *p_ == '-') ++p_;
        if (!digit()) return false;
        if (*p_ == '0') {
            ++p_;
        } else {
            while (digit())
                ++p_;
        }
        bool integral = true;
        if (p_ < end_ && *p_ == '.') {
            ++p_;
            if (!digit()) return false;
            while (digit())
                ++p_;
            integral = false;
        }
        if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
            ++p_;
            if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
            if (!digit()) return false;
            while (digit())
                ++p_;
            integral = false;
        }
        const std::string_view token(start, static_cast<std::size_t>(p_ - start));
        if (integral) {
            std::int64_t v = 0;
            if (std::from_chars(token.data(), token.data() + token.size(), v).ec == std::errc{}) {
                if (whole) *whole = v;
                return true;
            }
            std::uint64_t u = 0;
            if (token.front() != '-' &&
                std::from_chars(token.data(), token.data() + token.size(), u).ec == std::errc{}) {
                return true; // above the 64-bit signed range: not a whole number here
            }
        }
        const double d = toDouble(token);
        if (!std::isfinite(d)) return false;
        if (whole && std::trunc(d) == d && d >= -9223372036854775808.0 && d < 9223372036854775808.0)
            *whole = static_cast<std::int64_t>(d);
        return true;
    }
};

// A record member read strictly: the last occurrence counts, and it must be there with its type.
template <typename T, typename F> R strictMember(std::optional<T>& slot, F&& read) {
    T value{};
    const R r = read(value);
    if (r == R::ok) {
        slot = std::move(value);
    } else {
        slot.reset();
    }
    return r;
}

R readStep(Reader& in, RecipeStep& step) {
    std::optional<std::string> kind, value;
    const R r = in.object([&](std::string_view name) {
        if (name == "kind") return strictMember(kind, [&](std::string& s) { return in.text(s); });
        if (name == "value") return strictMember(value, [&](std::string& s) { return in.text(s); });
        return in.skipMember();
    });
    if (r != R::ok) return r;
    if (!kind || !value) return R::wrong;
    step = RecipeStep{std::move(*kind), std::move(*value)};
    return R::ok;
}

R readSteps(Reader& in, std::vector<RecipeStep>& steps) {
    steps.reserve(4); // recipes are short; saves the first regrowths
    bool good = true;
    const R r = in.array([&] {
        RecipeStep step;
        const R e = readStep(in, step);
        if (e == R::ok) steps.push_back(std::move(step));
        if (e == R::wrong) good = false;
        return e;
    });
    return r == R::ok && !good ? R::wrong : r;
}

R readRecipe(Reader& in, Recipe& recipe) {
    std::optional<std::string> id, name, symbol;
    std::optional<std::vector<RecipeStep>> steps;
    const R r = in.object([&](std::string_view member) {
        const auto text = [&](std::string& s) { return in.text(s); };
        if (member == "id") return strictMember(id, text);
        if (member == "name") return strictMember(name, text);
        if (member == "symbol") return strictMember(symbol, text);
        if (member == "steps")
            return strictMember(steps, [&](std::vector<RecipeStep>& s) { return readSteps(in, s); });
        return in.skipMember();
    });
    if (r != R::ok) return r;
    if (!id || !name || !symbol || !steps) return R::wrong;
    recipe = Recipe{std::move(*id), std::move(*name), std::move(*symbol), std::move(*steps)};
    return R::ok;
}

R readRecipes(Reader& in, std::vector<Recipe>& recipes) {
    recipes.clear();
    bool good = true;
    const R r = in.array([&] {
        Recipe recipe;
        const R e = readRecipe(in, recipe);
        if (e == R::ok) recipes.push_back(std::move(recipe));
        if (e == R::wrong) good = false;
        return e;
    });
    return r == R::ok && !good ? R::wrong : r;
}

R readShortcut(Reader& in, Shortcut& shortcut) {
    std::optional<std::string> label, keys;
    const R r = in.object([&](std::string_view name) {
        if (name == "label") return strictMember(label, [&](std::string& s) { return in.text(s); });
        if (name == "keys") return strictMember(keys, [&](std::string& s) { return in.text(s); });
        return in.skipMember();
    });
    if (r != R::ok) return r;
    if (!label || !keys) return R::wrong;
    shortcut = Shortcut{std::move(*label), std::move(*keys)};
    return R::ok;
}

R readShortcuts(Reader& in, std::vector<Shortcut>& shortcuts) {
    bool good = true;
    const R r = in.array([&] {
        Shortcut s;
        const R e = readShortcut(in, s);
        if (e == R::ok) shortcuts.push_back(std::move(s));
        if (e == R::wrong) good = false;
        return e;
    });
    return r == R::ok && !good ? R::wrong : r;
}

R readPins(Reader& in, std::map<std::string, std::vector<Shortcut>, std::less<>>& pins) {
    std::map<std::string, std::optional<std::vector<Shortcut>>, std::less<>> seen;
    const R r = in.object([&](std::string_view app) {
        return strictMember(seen[std::string(app)],
                            [&](std::vector<Shortcut>& s) { return readShortcuts(in, s); });
    });
    if (r != R::ok) return r;
    pins.clear();
    for (auto& [app, list] : seen) {
        if (!list) return R::wrong;
        pins.emplace(app, std::move(*list));
    }
    return R::ok;
}

// A forgiving member: the last occurrence counts; when it does not read, the default stays.
template <typename T, typename F> R forgivingMember(T& field, const T& fallback, F&& read) {
    T value{};
    const R r = read(value);
    if (r == R::ok) {
        field = std::move(value);
    } else {
        field = fallback;
    }
    return r;
}

} // namespace

std::optional<TuloConfig> TuloConfig::fromJsonText(std::string_view text) try {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    static const TuloConfig d;
    TuloConfig c;
    Reader in(text);
    if (!in.at('{')) return std::nullopt;
    const auto flag = [&](bool& field, const bool& fallback) {
        return forgivingMember(field, fallback, [&](bool& v) { return in.boolean(v); });
    };
    const auto txt = [&](std::string& field, const std::string& fallback) {
        return forgivingMember(field, fallback, [&](std::string& v) { return in.text(v); });
    };
    const auto list = [&](std::vector<std::string>& field, const std::vector<std::string>& fallback) {
        return forgivingMember(field, fallback, [&](std::vector<std::string>& v) { return in.texts(v); });
    };
    const R r = in.object([&](std::string_view name) -> R {
        if (name == "accent") return txt(c.accent, d.accent);
        if (name == "buddy") return flag(c.buddy, d.buddy);
        if (name == "hoverOpens") return flag(c.hoverOpens, d.hoverOpens);
        if (name == "decode") return flag(c.decode, d.decode);
        if (name == "suggestions") return flag(c.suggestions, d.suggestions);
        if (name == "arrivals") return flag(c.arrivals, d.arrivals);
        if (name == "focusMinutes")
            return forgivingMember(c.focusMinutes, d.focusMinutes,
                                   [&](std::int64_t& v) { return in.integer(v); });
        if (name == "blocklist") return list(c.blocklist, d.blocklist);
        if (name == "edgeGlow") return flag(c.edgeGlow, d.edgeGlow);
        if (name == "hideOthersOnRestore") return flag(c.hideOthersOnRestore, d.hideOthersOnRestore);
        if (name == "recipes")
            return forgivingMember(c.recipes, d.recipes,
                                   [&](std::vector<Recipe>& v) { return readRecipes(in, v); });
        if (name == "pins") return forgivingMember(c.pins, d.pins, [&](auto& v) { return readPins(in, v); });
        if (name == "placement") return txt(c.placement, d.placement);
        if (name == "dictation") return flag(c.dictation, d.dictation);
        if (name == "words") return list(c.words, d.words);
        if (name == "aiPolish") return flag(c.aiPolish, d.aiPolish);
        if (name == "agents") return flag(c.agents, d.agents);
        if (name == "cloudDictation") return flag(c.cloudDictation, d.cloudDictation);
        if (name == "intelligent") return flag(c.intelligent, d.intelligent);
        if (name == "music") return flag(c.music, d.music);
        if (name == "lyrics") return flag(c.lyrics, d.lyrics);
        if (name == "liveAudio") return flag(c.liveAudio, d.liveAudio);
        if (name == "halo") return txt(c.halo, d.halo);
        return in.skipMember();
    });
    if (r != R::ok) return std::nullopt;
    in.ws();
    if (!in.atEnd()) return std::nullopt;
    c.finishReading();
    return c;
} catch (...) {
    return std::nullopt; // out of memory: an unreadable record, never a crash
}
