// The tulo:// handler entry: written and made the default only when no working handler is set,
// never over another copy's working entry, with the program's path quoted.
#include "app/LinkHandler.h"

#include "base/AtomicFile.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class LinkHandlerTest : public ::testing::Test {
protected:
    // Declared first because the two paths below are built from it.
    QTemporaryDir dir;
    std::string dataHome = dir.path().toStdString() + "/data";
    std::string systemDir = dir.path().toStdString() + "/system";
    std::string queryAnswer; // what xdg-mime says the default is
    std::vector<std::vector<std::string>> ran;
    bool finished = false;

    void ensure(const std::string& program) {
        LinkHandler handler(LinkHandler::Deps{
            dataHome,
            {systemDir},
            program,
            [this](const std::vector<std::string>& argv, std::function<void(int, const std::string&)> done) {
                ran.push_back(argv);
                // The answer ends in a newline like a command's output, so the handler has to
                // strip it; an empty queryAnswer means no default is set. Calling done() here lets
                // ensure() finish before the local handler is destroyed.
                done(0, argv[1] == "query" ? queryAnswer + "\n" : std::string());
            }});
        finished = false;
        handler.ensure([this] { finished = true; });
        EXPECT_TRUE(finished);
    }
    std::string ours() const { return dataHome + "/applications/com.dorvent.tulo.desktop"; }
    static const std::vector<std::string>& setDefault() {
        static const std::vector<std::string> argv{"xdg-mime", "default", "com.dorvent.tulo.desktop",
                                                   "x-scheme-handler/tulo"};
        return argv;
    }
};

TEST_F(LinkHandlerTest, WithNoHandlerTheEntryIsWrittenAndMadeTheDefault) {
    ensure("/opt/my apps/tulo");
    ASSERT_EQ(ran.size(), 2u);
    EXPECT_EQ(ran[0], (std::vector<std::string>{"xdg-mime", "query", "default", "x-scheme-handler/tulo"}));
    EXPECT_EQ(ran[1], setDefault());
    const auto text = base::readFile(ours(), 1 << 16);
    ASSERT_TRUE(text);
    // The path holds a space and must be quoted to stay one argument, while %u stays outside the
    // quotes. The leading newline in the pattern makes sure the key starts its line.
    EXPECT_NE(text->find("\nExec=\"/opt/my apps/tulo\" %u\n"), std::string::npos) << *text;
    EXPECT_NE(text->find("\nMimeType=x-scheme-handler/tulo;\n"), std::string::npos);
    EXPECT_NE(text->find("\nNoDisplay=true\n"), std::string::npos);
    EXPECT_EQ(LinkHandler::programOf(ours()), "/opt/my apps/tulo");
}

TEST_F(LinkHandlerTest, AWorkingHandlerIsLeftAloneAndAGoneOneIsReplaced) {
    // /bin/sh serves as a program that exists, which is what makes the entry a working one.
    ASSERT_TRUE(base::writeAtomically(systemDir + "/applications/other.desktop",
                                      "[Desktop Entry]\nExec=/bin/sh -c true %u\n", false));
    queryAnswer = "other.desktop";
    ensure("/opt/tulo");
    EXPECT_EQ(ran.size(), 1u);
    EXPECT_FALSE(base::readFile(ours(), 1 << 16));

    ran.clear();
    // The same entry now points at a program that does not exist, so it no longer counts although
    // it is still the default.
    ASSERT_TRUE(base::writeAtomically(systemDir + "/applications/other.desktop",
                                      "[Desktop Entry]\nExec=/nowhere/tulo %u\n", false));
    ensure("/opt/tulo");
    ASSERT_EQ(ran.size(), 2u);
    EXPECT_EQ(ran[1], setDefault());
    EXPECT_EQ(LinkHandler::programOf(ours()), "/opt/tulo");

    // a default naming no entry at all is no handler either
    ran.clear();
    queryAnswer = "missing.desktop";
    ensure("/opt/tulo");
    EXPECT_EQ(ran.size(), 2u);
}

TEST_F(LinkHandlerTest, AnotherCopysWorkingEntryIsNotOverwritten) {
    // No default is set, but the file under our own name already starts an existing program: just
    // the default is set and the file keeps its Exec line.
    ASSERT_TRUE(base::writeAtomically(ours(), "[Desktop Entry]\nExec=\"/bin/sh\" %u\n", false));
    ensure("/opt/tulo");
    ASSERT_EQ(ran.size(), 2u);
    EXPECT_EQ(ran[1], setDefault());
    EXPECT_EQ(LinkHandler::programOf(ours()), "/bin/sh");
}

TEST_F(LinkHandlerTest, APathNoEntryCanHoldWritesNothing) {
    // The newline would end the Exec line and turn the rest into a second Exec key, so the handler
    // stops after the query.
    ensure("/opt/a\nExec=/bin/evil");
    EXPECT_EQ(ran.size(), 1u);
    EXPECT_FALSE(base::readFile(ours(), 1 << 16));
}

TEST_F(LinkHandlerTest, ProgramsAreReadFromTheMainGroupWithEscapesUndone) {
    struct Case {
        const char* text;
        std::optional<std::string> program;
    };
    // In the second case the file holds two backslashes before the dollar sign. Undoing the string
    // escape leaves one, and undoing the quoting then leaves a bare $. The last three have no Exec
    // in the main group or an unclosed quote, and give no program.
    const Case cases[] = {
        {"[Desktop Entry]\nExec=/usr/bin/tulo %u\n", "/usr/bin/tulo"},
        {"[Desktop Entry]\nExec = \"/opt/a b/\\\\$x\" %u\n", "/opt/a b/$x"},
        {"[Desktop Action new]\nExec=/bin/sh\n", std::nullopt},
        {"[Desktop Entry]\nName=Tulo\n", std::nullopt},
        {"[Desktop Entry]\nExec=\"/unclosed\n", std::nullopt},
    };
    const std::string file = dir.path().toStdString() + "/e.desktop";
    for (const Case& c : cases) {
        ASSERT_TRUE(base::writeAtomically(file, c.text, false));
        EXPECT_EQ(LinkHandler::programOf(file), c.program) << c.text;
    }
}

} // namespace
