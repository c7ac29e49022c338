#pragma once
// Makes this program the desktop's handler of tulo:// links: the entry
// "$XDG_DATA_HOME/applications/com.dorvent.tulo.desktop" (Exec=<program> %u, the link scheme as
// its type, hidden from menus), made the default through xdg-mime. Done at launch only when no
// handler is set or the handler's program is gone; a working entry of another copy is left alone.
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QObject;

class LinkHandler {
public:
    static constexpr const char* entryName = "com.dorvent.tulo.desktop";
    static constexpr const char* mimeType = "x-scheme-handler/tulo";

    // Runs a tool by its argument list (never a shell); `done` gets the exit code and the output.
    using Run = std::function<void(const std::vector<std::string>& argv,
                                   std::function<void(int exitCode, const std::string& out)> done)>;
    struct Deps {
        std::string dataHome;              // $XDG_DATA_HOME
        std::vector<std::string> dataDirs; // $XDG_DATA_DIRS
        std::string program;               // this program's absolute path
        Run run;
    };

    explicit LinkHandler(Deps deps);
    // This program (or `program`), the user's folders, and tools run as child processes owned
    // by `context`.
    static LinkHandler forThisProgram(QObject* context, std::string program = {});
    // The launch's look at the handler; writes and sets only what is missing. `done` runs once
    // nothing more is under way.
    void ensure(std::function<void()> done = {});
    // Makes this program the handler with the visible entry (in menus, with `icon`), whatever
    // entry was there: for a copy that has just been moved into place. `done` runs once nothing
    // more is under way.
    void claim(const std::string& icon, std::function<void()> done = {});

    // The entry's text; none for a program path no entry line can carry.
    static std::optional<std::string> entryText(const std::string& program);
    // The entry shown in the desktop's menus, with the icon at `icon`; none as above.
    static std::optional<std::string> visibleEntryText(const std::string& program, const std::string& icon);
    // The program an entry's Exec line starts, when the file is a readable entry that has one.
    static std::optional<std::string> programOf(const std::string& entryFile);
    // Whether an entry's program is there to run.
    static bool works(const std::optional<std::string>& program);

private:
    Deps d_;
    std::optional<std::string> find(const std::string& desktopId) const;
    void install(std::function<void()> done);
    void makeDefault(std::function<void()> done);
};
