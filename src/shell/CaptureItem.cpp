/*
 * Derives display values from a kept item and converts it to and from JSON. Reading gathers the
 * members first and builds an item only if the required ones are present and the kind and date are
 * understood; writing emits the same members and omits absent optional ones. The subtitle draws on
 * the file system for files and on a small URL parser for links. The kind names serve both
 * directions of the conversion through one table.
 */
#include "shell/CaptureItem.h"

#include "shell/IsoDate.h"
#include "base/PathExtension.h"
#include "base/Text.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <system_error>

namespace {

// The order must match CaptureItem::Kind, since a position here is cast to a kind and back.
// Changing a name makes items stored under the old one unreadable.
constexpr std::array<std::string_view, 4> kindTexts{"file", "link", "text", "image"};
// Lower case, because the extension is lowered before the comparison: "Photo.JPG" matches "jpg".
constexpr std::array<std::string_view, 8> imageExtensions{"png", "jpg",  "jpeg", "heic",
                                                          "gif", "webp", "tiff", "bmp"};

// Without a path the result is empty, which matches none of the extensions tested for.
std::string lowerExtension(const std::optional<std::string>& path) {
    return path ? base::text::lower(base::pathExtension(*path)) : std::string();
}

// A scheme must begin with a letter; digits, plus, minus and dot are accepted only after it.
bool isSchemeChar(char c, bool first) {
    const bool alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (first) return alpha;
    return alpha || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// Mixes in one field's hash. The shifts of the running seed make the order count, so the same text
// in link or in text normally gives different results.
void hashIn(std::size_t& seed, std::size_t h) {
    seed ^= h + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

} // namespace

std::string_view kindText(CaptureItem::Kind kind) {
    return kindTexts[static_cast<std::size_t>(kind)];
}

std::optional<CaptureItem::Kind> kindFromText(std::string_view text) {
    for (std::size_t i = 0; i < kindTexts.size(); ++i)
        if (kindTexts[i] == text) return static_cast<CaptureItem::Kind>(i);
    return std::nullopt;
}

std::optional<std::string> urlHost(std::string_view s) {
    // Addresses with spaces or control characters are not URLs at all.
    if (s.empty() || std::any_of(s.begin(), s.end(),
                                 [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f; }))
        return std::nullopt;
    std::size_t i = 0;
    while (i < s.size() && isSchemeChar(s[i], i == 0))
        ++i;
    if (i == 0 || i >= s.size() || s[i] != ':') return std::nullopt;
    std::string_view rest = s.substr(i + 1);
    if (!rest.starts_with("//")) return std::nullopt;
    rest.remove_prefix(2);
    // Without any of these delimiters find_first_of gives npos, and substr then takes the whole
    // rest.
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    // The last @ counts, so one inside the user part does not end up in the host.
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    std::string_view host = authority;
    // A bracketed IPv6 address has colons of its own, so it is handled before the port split:
    // "[::1]:8080" gives "::1".
    if (host.starts_with('[')) {
        const auto close = host.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        host = host.substr(1, close - 1);
    } else if (const auto colon = host.rfind(':'); colon != std::string_view::npos) {
        const std::string_view port = host.substr(colon + 1);
        if (!std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
        host = host.substr(0, colon);
    }
    if (host.empty()) return std::nullopt;
    return std::string(host);
}

std::optional<std::string> CaptureItem::fileURL() const {
    if (!path) return std::nullopt;
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string url = "file://";
    // Works on bytes, so a letter of several bytes becomes several escapes: a space is %20 and é
    // in UTF-8 is %C3%A9. The unsigned type keeps c >> 4 within 0 to 15. Slashes stay, as they
    // separate the path's parts.
    for (const unsigned char c : *path) {
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                          c == '/' || c == '-' || c == '.' || c == '_' || c == '~';
        if (keep) {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += hex[c >> 4];
            url += hex[c & 15];
        }
    }
    return url;
}

bool CaptureItem::exists() const {
    // An item without a path has no file to lose, so it counts as existing.
    if (!path) return true;
    std::error_code ec;
    // The error_code overload reports a failed lookup as false instead of throwing.
    return std::filesystem::exists(std::filesystem::path(*path), ec);
}

// An image item qualifies by kind alone, even without a path; other kinds need a path with a known
// image extension.
bool CaptureItem::isImage() const {
    if (kind == Kind::image) return true;
    if (!path) return false;
    const std::string ext = lowerExtension(path);
    return std::find(imageExtensions.begin(), imageExtensions.end(), ext) != imageExtensions.end();
}

bool CaptureItem::isPDF() const {
    return path && lowerExtension(path) == "pdf";
}

std::string CaptureItem::subtitle() const {
    switch (kind) {
    case Kind::file:
        if (!path) return "File";
        // Checked on every call, so a file that disappears changes the subtitle the next time it
        // is read.
        if (!exists()) return "Moved or deleted";
        return base::text::upper(base::pathExtension(*path));
    case Kind::link:
        if (link) {
            // A link whose host cannot be found falls through to the plain word.
            if (auto host = urlHost(*link)) return *host;
        }
        return "Link";
    case Kind::text:
        // Counts graphemes rather than bytes, so an accented letter is one character; absent text
        // counts as 0.
        return std::to_string(text ? base::text::graphemeCount(*text) : 0) + " characters";
    case Kind::image:
        return "Image";
    }
    return {};
}

std::string CaptureItem::symbol() const {
    switch (kind) {
    case Kind::file:
        return lowerExtension(path) == "pdf" ? "doc.richtext" : "doc";
    case Kind::link:
        return "link";
    case Kind::text:
        return "text.alignleft";
    case Kind::image:
        return "photo";
    }
    return {};
}

void CaptureItem::write(storejson::Writer& out) const {
    out.beginObject();
    out.key("id");
    out.value(id);
    out.key("kind");
    out.value(kindText(kind));
    out.key("title");
    out.value(title);
    // The pairs hold pointers to the members, so the loop copies no strings. Its order is the
    // order in the JSON.
    for (const auto& [name, member] : {std::pair{"path", &path}, {"link", &link}, {"text", &text}}) {
        if (!*member) continue;
        out.key(name);
        out.value(**member);
    }
    out.key("createdAt");
    out.value(isodate::format(createdAt));
    if (workspaceID) {
        out.key("workspaceID");
        out.value(*workspaceID);
    }
    if (source) {
        out.key("source");
        out.value(*source);
    }
    out.endObject();
}

std::optional<CaptureItem> CaptureItem::read(storejson::Reader& in) {
    CaptureItem item;
    // Required members are gathered in optionals, so one that never appeared can be told from one
    // that is empty.
    std::optional<std::string> id, kind, title, created;
    const bool ok = in.object([&](std::string_view key) {
        // Each branch stores the text and reports whether there was one, so a required member
        // without readable text gives false.
        if (key == "id") return (id = in.text()).has_value();
        if (key == "kind") return (kind = in.text()).has_value();
        if (key == "title") return (title = in.text()).has_value();
        if (key == "createdAt") return (created = in.text()).has_value();
        if (key == "path") return in.optionalText(item.path);
        if (key == "link") return in.optionalText(item.link);
        if (key == "text") return in.optionalText(item.text);
        if (key == "workspaceID") return in.optionalText(item.workspaceID);
        if (key == "source") return in.optionalText(item.source);
        return in.skip(); // members of other names are ignored
    });
    if (!ok || !id || !kind || !title || !created) return std::nullopt;
    const auto k = kindFromText(*kind);
    const auto date = isodate::parse(*created);
    // An unknown kind or an unreadable date rejects the whole item rather than falling back to a
    // default.
    if (!k || !date) return std::nullopt;
    item.id = std::move(*id);
    item.kind = *k;
    item.title = std::move(*title);
    item.createdAt = *date;
    return item;
}

std::string CaptureItem::toJson() const {
    storejson::Writer out(false);
    write(out);
    return out.take();
}

std::optional<CaptureItem> CaptureItem::fromJson(std::string_view text) {
    storejson::Reader in(text);
    auto item = read(in);
    // Anything the reader finds left after the item makes the text invalid, even when the item
    // itself was read.
    if (!item || !in.atEnd()) return std::nullopt;
    return item;
}

// Uses only members that operator== compares, so equal items hash alike. A member left out of the
// comparison must stay out of here too.
std::size_t std::hash<CaptureItem>::operator()(const CaptureItem& item) const noexcept {
    const std::hash<std::string> text;
    const std::hash<std::optional<std::string>> maybe;
    std::size_t seed = text(item.id);
    hashIn(seed, static_cast<std::size_t>(item.kind));
    hashIn(seed, text(item.title));
    hashIn(seed, maybe(item.path));
    hashIn(seed, maybe(item.link));
    hashIn(seed, maybe(item.text));
    hashIn(seed, std::hash<long long>()(item.createdAt.time_since_epoch().count()));
    hashIn(seed, maybe(item.workspaceID));
    hashIn(seed, maybe(item.source));
    return seed;
}
