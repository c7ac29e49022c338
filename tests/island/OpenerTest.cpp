// The one opener for kept things and new files, with a recording desktop: nothing is launched.
#include "island/Opener.h"

#include "support/TestEnv.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Stands in for the desktop: each callback appends a verb and its argument to one list. Comparing
// the whole list therefore checks which action ran, with what, and that no second one followed.
// The callbacks capture this, so a recorder has to stay where it was built.
struct Recorder {
    std::vector<std::string> calls;
    Opener opener{
        Opener::Deps{[this](const QUrl& u) { calls.push_back("open " + u.toString().toStdString()); },
                     [this](const std::string& t) { calls.push_back("copy " + t); },
                     [this](const std::string& p) { calls.push_back("reveal " + p); }}};
};

TEST(Opener, OnlyWebAndMailAddressesOpenEveryOtherIsCopied) {
    // An opened link passes through QUrl, which lowercases the scheme and host but keeps the
    // path's case, hence example.com/A. A copied link must come out exactly as it went in,
    // including text that is no address.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"https://example.com/a", "open https://example.com/a"},
        {"HTTP://EXAMPLE.COM/A", "open http://example.com/A"},
        {"mailto:me@example.com", "open mailto:me@example.com"},
        {"file:///etc/passwd", "copy file:///etc/passwd"},
        {"tulo://setup?c=eyJ9", "copy tulo://setup?c=eyJ9"},
        {"javascript:alert(1)", "copy javascript:alert(1)"},
        {"steam://run/10", "copy steam://run/10"},
        {"no scheme at all", "copy no scheme at all"},
    };
    for (const auto& [link, expected] : cases) {
        Recorder r;
        r.opener.openLink(link);
        EXPECT_EQ(r.calls, std::vector<std::string>{expected}) << link;
    }
}

TEST(Opener, FilesOpenWithTheirAppAndProgramsAreOnlyShown) {
    testing_support::ScratchDir dir;
    auto write = [&](const std::string& name, const std::string& bytes, bool executable) {
        const std::string path = dir.file(name);
        // The stream is a temporary, closed at the end of this statement, so the bytes are on file
        // before the mode is set.
        std::ofstream(path, std::ios::binary) << bytes;
        ::chmod(path.c_str(), executable ? 0755 : 0644);
        return path;
    };
    const std::string elf = dir.file("tool");
    // A real program is copied so that the type is found from genuine ELF contents; its name
    // carries no extension to help.
    std::filesystem::copy_file("/bin/true", elf);
    const std::string link = dir.file("innocent.pdf");
    std::filesystem::create_symlink(elf, link);
    struct Case {
        std::string name, path;
        Opener::Way way;
    };
    // Neither the name nor the execute bit decides alone. A PDF with the bit still opens, because
    // some mounts set it on every file, while a script is revealed even without it. The bit does
    // decide for unknown contents: the same five bytes are revealed with it and opened without it.
    const std::vector<Case> cases{
        {"a PDF with the execute bit (a FAT mount)", write("paper.pdf", "%PDF-1.4\n%\xe2\xe3\n", true),
         Opener::Way::open},
        {"a plain text", write("notes.txt", "hello\n", false), Opener::Way::open},
        {"a shell script", write("run.sh", "#!/bin/sh\necho hi\n", true), Opener::Way::reveal},
        {"a script without a name that says so", write("start", "#!/bin/sh\necho hi\n", false),
         Opener::Way::reveal},
        {"a launcher", write("evil.desktop", "[Desktop Entry]\nExec=sh\n", false), Opener::Way::reveal},
        {"a Python script", write("job.py", "import os\nprint(1)\n", false), Opener::Way::reveal},
        {"an ELF program", elf, Opener::Way::reveal},
        {"a link to a program", link, Opener::Way::reveal},
        {"an executable of unknown type", write("blob", std::string("\x01\x02\x03\x04\x05", 5), true),
         Opener::Way::reveal},
        {"the same without the bit", write("blob2", std::string("\x01\x02\x03\x04\x05", 5), false),
         Opener::Way::open},
        {"a missing file", dir.file("gone.pdf"), Opener::Way::nothing},
    };
    for (const Case& c : cases) {
        Recorder r;
        EXPECT_EQ(r.opener.openFile(c.path), c.way) << c.name;
        switch (c.way) {
        case Opener::Way::open:
            EXPECT_EQ(
                r.calls,
                std::vector<std::string>{
                    "open " + QUrl::fromLocalFile(QString::fromStdString(c.path)).toString().toStdString()})
                << c.name;
            break;
        case Opener::Way::reveal:
            // For the symlink this is the link's own path, not that of the program it leads to.
            EXPECT_EQ(r.calls, std::vector<std::string>{"reveal " + c.path}) << c.name;
            break;
        default:
            // A missing file must reach no callback at all, not even reveal.
            EXPECT_TRUE(r.calls.empty()) << c.name;
        }
    }
}

} // namespace
