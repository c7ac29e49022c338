#pragma once
// The user's defaults: small typed values under "tulo." keys. A read of the wrong type gives
// nothing, exactly as for an absent key.
#include "base/Scheduler.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace base {

// Raw bytes, kept apart from text so a data value never reads as text.
struct Bytes {
    std::string bytes;
    bool operator==(const Bytes&) const = default;
};

using DefaultsValue =
    std::variant<Bytes, std::string, std::int64_t, double, bool, WallTime, std::vector<std::string>>;

class Defaults {
public:
    virtual ~Defaults() = default;

    virtual std::optional<DefaultsValue> value(std::string_view key) const = 0;
    virtual void set(std::string_view key, DefaultsValue value) = 0;
    virtual void remove(std::string_view key) = 0;

    std::optional<std::string> data(std::string_view key) const;
    std::optional<std::string> text(std::string_view key) const;
    std::optional<std::int64_t> integer(std::string_view key) const;
    std::optional<double> real(std::string_view key) const;
    std::optional<bool> boolean(std::string_view key) const;
    std::optional<WallTime> date(std::string_view key) const;
    std::optional<std::vector<std::string>> texts(std::string_view key) const;

    void setData(std::string_view key, std::string bytes) { set(key, Bytes{std::move(bytes)}); }
    void setText(std::string_view key, std::string text) { set(key, std::move(text)); }
    void setInteger(std::string_view key, std::int64_t v) { set(key, v); }
    void setReal(std::string_view key, double v) { set(key, v); }
    void setBoolean(std::string_view key, bool v) { set(key, v); }
    void setDate(std::string_view key, WallTime v) { set(key, v); }
    void setTexts(std::string_view key, std::vector<std::string> v) { set(key, std::move(v)); }

    // For a value that changes every second or so (the work ledger): a store kept in a file
    // rewrites it less often. Reads see the new value at once either way.
    virtual void setOften(std::string_view key, DefaultsValue value) { set(key, std::move(value)); }
};

// In memory only: for tests, and for the app when its file cannot be trusted.
class MemoryDefaults : public Defaults {
public:
    std::optional<DefaultsValue> value(std::string_view key) const override;
    void set(std::string_view key, DefaultsValue value) override;
    void remove(std::string_view key) override;
    const std::map<std::string, DefaultsValue, std::less<>>& all() const { return values_; }

protected:
    std::map<std::string, DefaultsValue, std::less<>> values_;
};

// Kept in one JSON file, rewritten atomically a moment after the last change (and on flush()
// and destruction). A file that does not parse is set aside and never overwritten; something
// that is not a regular file (a FIFO, a folder) is left alone and changes stay in memory.
// Entries this build does not understand (another type, another form) read as absent and are
// written back as they were until a key of the same name is set or removed.
class JsonFileDefaults final : public MemoryDefaults {
public:
    // `path` empty means $XDG_CONFIG_HOME/tulo/defaults.json.
    JsonFileDefaults(Scheduler& scheduler, std::string path = {}, double debounceSeconds = 0.5);
    ~JsonFileDefaults() override;

    void set(std::string_view key, DefaultsValue value) override;
    // Only these changes pending: the file is rewritten at most once every `oftenSeconds`.
    void setOften(std::string_view key, DefaultsValue value) override;
    void remove(std::string_view key) override;
    // Writes pending changes now, synchronously (safe in a quit handler on the main thread).
    // Returns false when the write failed or writing is off.
    bool flush();
    const std::string& path() const { return path_; }
    bool writable() const { return writable_; }

    static std::string defaultPath();
    // Larger files are refused as unreadable (and set aside).
    static constexpr std::size_t maxFileBytes = std::size_t{16} * 1024 * 1024;
    static constexpr double oftenSeconds = 5;

private:
    Scheduler& scheduler_;
    std::string path_;
    double debounce_;
    bool dirty_ = false;
    bool writable_ = true;
    Timer saveTimer_;
    // Entries not understood, as compact JSON, by key.
    std::map<std::string, std::string, std::less<>> unknown_;

    void load();
    void changed(double debounce);
    std::string render() const;
};

} // namespace base
