#pragma once
// The one rule for handing a kept thing or a new file to the desktop. Links open only with the
// schemes http, https and mailto; any other address (file:, tulo:, javascript:, an app's own
// scheme) could start a program or change the app's settings, so it is copied instead. A file
// opens with the default app of its type and is never run: a program, a script, a launcher or
// an executable file of unknown type is shown in the file manager instead. Main thread only.
#include <QUrl>
#include <functional>
#include <string>

class Opener {
public:
    enum class Way { open, copy, reveal, nothing };

    static Way forLink(const std::string& link);
    // Follows symlinks; a missing file gives nothing.
    static Way forFile(const std::string& path);
    // Whether the desktop would run the file (already resolved) rather than show it: its type by
    // content and name, or the execute bit on a file of unknown type. The bit alone never
    // counts: FAT and NTFS mounts mark every file executable.
    static bool runs(const std::string& resolvedPath);

    struct Deps {
        std::function<void(const QUrl& url)> openURL;        // the desktop's default app
        std::function<void(const std::string& text)> copy;   // a link that is not opened
        std::function<void(const std::string& path)> reveal; // selects the file in a file manager
    };
    explicit Opener(Deps deps) : deps_(std::move(deps)) {}

    // Each answers the way taken.
    Way openLink(const std::string& link) const;
    Way openFile(const std::string& path) const;

private:
    Deps deps_;
};
