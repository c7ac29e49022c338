/*
 * Checks how desktop entry text becomes application data, how an Exec line becomes an argument
 * list, and how a window class is matched to an application. Entry parsing is fed literal text,
 * while splitting and filling of Exec lines run through tables of cases that share one test body
 * per table. The class lookup combines the shipped identity table with a hand-made list of
 * installed entries. An empty optional stands for refused input in the parsing tests, so refusals
 * and results are compared in the same way.
 */
#include "platform/AppIdentity.h"

#include "automation/AppTable.h"

#include <gtest/gtest.h>

namespace {

using platform::AppKind;
using platform::DesktopEntry;

TEST(DesktopEntryParse, TakesTheLocalizedNameAndTheEntryGroupOnly) {
    const char* text = "# comment\n[Desktop Entry]\nName=Files\nName[de]=Dateien\nName[de_AT]=Dateien AT\n"
                       "Icon=org.gnome.Nautilus\nExec=nautilus --new-window %U\nStartupWMClass=Nautilus\n"
                       "[Desktop Action new]\nName=New Window\nExec=other\n";
    // The text has no Name[de_DE], so the lookup falls back to the language alone and finds
    // Name[de]. Below, de_AT hits its own key before the shorter one, and C matches no key, which
    // leaves the plain Name.
    auto de = platform::parseDesktopEntry(text, "org.gnome.Nautilus", "de_DE.UTF-8");
    ASSERT_TRUE(de);
    EXPECT_EQ(de->name, "Dateien");
    // The field code is still in place: parsing the entry leaves Exec raw. The Exec=other of the
    // later action group must not replace it.
    EXPECT_EQ(de->exec, "nautilus --new-window %U");
    EXPECT_EQ(de->icon, "org.gnome.Nautilus");
    EXPECT_EQ(de->startupWMClass, "Nautilus");
    EXPECT_EQ(platform::parseDesktopEntry(text, "x", "de_AT")->name, "Dateien AT");
    EXPECT_EQ(platform::parseDesktopEntry(text, "x", "C")->name, "Files");
    // An entry group that holds only an Icon is refused, and so is a Name that stands before any
    // group header.
    EXPECT_FALSE(platform::parseDesktopEntry("[Desktop Entry]\nIcon=x\n", "x", "C"));
    EXPECT_FALSE(platform::parseDesktopEntry("Name=Loose\n", "x", "C"));
}

struct ExecCase {
    // Becomes the last part of the test's name, so it must be unique within its table and hold
    // only letters, digits and underscores.
    const char* label;
    const char* exec;
    // An empty optional means that the line gives no command to run.
    std::optional<std::vector<std::string>> argv;
};

class ExecParse : public ::testing::TestWithParam<ExecCase> {};

TEST_P(ExecParse, GivesTheArgumentList) {
    // Both sides are optionals: they are equal when both are empty or when both hold the same
    // list, so this line covers refusals as well as results.
    EXPECT_EQ(platform::parseExec(GetParam().exec), GetParam().argv);
}

// A field code that is a whole word disappears, while one inside a word takes only itself away, so
// --file=%f leaves --file=. A doubled percent turns into one, so --rate=50%% gives --rate=50%.
// Inside quotes a backslash keeps the next quote or dollar sign as text.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExecParse,
    ::testing::Values(
        ExecCase{"empty", "", std::nullopt}, ExecCase{"only_field_code", "%U", std::nullopt},
        ExecCase{"open_quote", "\"/opt/app/bin", std::nullopt},
        ExecCase{"field_codes_removed", "/usr/bin/firefox-esr %u",
                 std::vector<std::string>{"/usr/bin/firefox-esr"}},
        ExecCase{"quoted_with_spaces_and_escapes", "\"/opt/My App/run\" \"a \\\"b\\\" \\$c\" %F",
                 std::vector<std::string>{"/opt/My App/run", "a \"b\" $c"}},
        ExecCase{"percent_kept", "app --rate=50%% %i", std::vector<std::string>{"app", "--rate=50%"}},
        ExecCase{"field_code_inside_word_dropped", "app --file=%f",
                 std::vector<std::string>{"app", "--file="}}),
    [](const auto& info) { return std::string(info.param.label); });

struct CommandCase {
    const char* label;
    const char* exec;
    std::vector<std::string> urls;
    std::optional<std::vector<std::string>> argv;
};

class ExecCommand : public ::testing::TestWithParam<CommandCase> {};

// The fields an entry gives a launch: its icon, name and file.
TEST_P(ExecCommand, FillsTheFieldCodes) {
    // Only fields that the codes draw on are filled. %i gives two arguments, --icon and
    // notes-icon, while %c puts the name inside its own word and %k gives the path.
    DesktopEntry e;
    e.exec = GetParam().exec;
    e.name = "Notes";
    e.icon = "notes-icon";
    e.path = "/usr/share/applications/notes.desktop";
    EXPECT_EQ(platform::execCommand(e, GetParam().urls), GetParam().argv);
}

using Args = std::vector<std::string>;
INSTANTIATE_TEST_SUITE_P(
    Cases, ExecCommand,
    ::testing::Values(CommandCase{"broken_quote", "\"notes", {}, std::nullopt},
                      CommandCase{"only_a_field_code", "%U", {"https://a.example/"}, std::nullopt},
                      CommandCase{"many_urls_each_an_argument",
                                  "browser --new %U",
                                  {"https://a/", "https://b/"},
                                  Args{"browser", "--new", "https://a/", "https://b/"}},
                      CommandCase{"single_url_takes_the_first",
                                  "browser %u",
                                  {"https://a/", "https://b/"},
                                  Args{"browser", "https://a/"}},
                      CommandCase{"no_urls_leave_nothing", "browser %U %f", {}, Args{"browser"}},
                      CommandCase{"icon_name_and_file",
                                  "notes %i --title=%c --from %k",
                                  {},
                                  Args{"notes", "--icon", "notes-icon", "--title=Notes", "--from",
                                       "/usr/share/applications/notes.desktop"}},
                      CommandCase{"percent_and_deprecated_codes",
                                  "notes --rate=50%% %d %n %m",
                                  {},
                                  Args{"notes", "--rate=50%"}},
                      CommandCase{"quoted_text_keeps_its_percent_and_escapes",
                                  "\"/opt/My Notes/run\" \"a \\\"b\\\" %u\" %U",
                                  {"file:///tmp/x"},
                                  Args{"/opt/My Notes/run", "a \"b\" %u", "file:///tmp/x"}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(ExecCommand, SaysWhetherOneStartTakesEveryAddress) {
    // %U and %F stand for lists, %u for one address. In 50%%U the two percents form a literal one,
    // so the U is just a letter, and a quoted %U is text too.
    EXPECT_TRUE(platform::takesManyUrls("chromium %U"));
    EXPECT_TRUE(platform::takesManyUrls("viewer %F"));
    EXPECT_FALSE(platform::takesManyUrls("firefox %u"));
    EXPECT_FALSE(platform::takesManyUrls("app --rate=50%%U"));
    EXPECT_FALSE(platform::takesManyUrls("app \"%U\""));
}

TEST(DesktopEntryParse, ReadsWhatALaunchChecks) {
    auto e = platform::parseDesktopEntry("[Desktop Entry]\nType=Application\nName=Notes\nName[de]=Notizen\n"
                                         "TryExec=notes-bin\nTerminal=true\nExec=notes\n",
                                         "notes", "C");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->type, "Application");
    EXPECT_EQ(e->tryExec, "notes-bin");
    EXPECT_TRUE(e->terminal);
    // The plain name and the translated one are both kept, in file order, although the locale C
    // picks only Notes for the entry's own name.
    EXPECT_EQ(e->names, (std::vector<std::string>{"Notes", "Notizen"}));
}

// All five parameters are strings, so the compiler won't notice two that are swapped; keep to the
// order id, name, icon, exec, class.
DesktopEntry entry(std::string id, std::string name, std::string icon, std::string exec, std::string wmClass) {
    DesktopEntry e;
    e.id = std::move(id);
    e.name = std::move(name);
    e.icon = std::move(icon);
    e.exec = std::move(exec);
    e.startupWMClass = std::move(wmClass);
    return e;
}

// The entries differ in how a class can reach them: Gimp-2.10 by its startup class, Mousepad by
// its lower-cased id, and Nautilus by the part of the id after the last dot. Each call builds a
// new list.
std::vector<DesktopEntry> installed() {
    return {
        entry("firefox-esr", "Firefox ESR", "firefox-esr", "/usr/lib/firefox-esr/firefox-esr %u", ""),
        entry("org.gnome.Nautilus", "Files", "org.gnome.Nautilus", "nautilus", ""),
        entry("gimp", "GNU Image Manipulation Program", "gimp", "gimp-2.10 %U", "Gimp-2.10"),
        entry("mousepad", "Mousepad", "mousepad", "mousepad %F", ""),
        entry("org.gnome.Terminal", "Terminal", "utilities-terminal", "gnome-terminal", ""),
    };
}

struct ResolveCase {
    const char* label;
    const char* wmClass;
    const char* bundleID;
    const char* name;
    // Empty when no installed entry belongs to the class; the name is then the class itself.
    const char* desktopId;
    AppKind kind;
};

class Resolve : public ::testing::TestWithParam<ResolveCase> {};

TEST_P(Resolve, FindsWhoTheWindowBelongsTo) {
    const ResolveCase& c = GetParam();
    // The entries are passed in by the test, so they don't come from the machine it runs on.
    const platform::Identity id = automation::appTable().resolve(c.wmClass, installed());
    EXPECT_EQ(id.bundleID, c.bundleID);
    EXPECT_EQ(id.name, c.name);
    EXPECT_EQ(id.desktopId, c.desktopId);
    EXPECT_EQ(id.kind, c.kind);
}

// The two ids can differ: firefox-esr gives the bundleID org.mozilla.firefox but keeps firefox-esr
// as its desktopId. For Gimp-2.10 both are the entry's id, gimp. Frobnicator matches nothing, so
// both ids stay empty and only the name is filled.
INSTANTIATE_TEST_SUITE_P(
    Cases, Resolve,
    ::testing::Values(ResolveCase{"table_with_installed_entry", "firefox-esr", "org.mozilla.firefox",
                                  "Firefox ESR", "firefox-esr", AppKind::firefox},
                      ResolveCase{"table_without_entry_keeps_class", "Google-chrome", "com.google.Chrome",
                                  "Google-chrome", "", AppKind::chromium},
                      ResolveCase{"terminal_kind", "Gnome-terminal", "org.gnome.Terminal", "Terminal",
                                  "org.gnome.Terminal", AppKind::terminal},
                      ResolveCase{"ghostty", "com.mitchellh.ghostty", "com.mitchellh.ghostty",
                                  "com.mitchellh.ghostty", "", AppKind::terminal},
                      ResolveCase{"startup_wm_class", "Gimp-2.10", "gimp", "GNU Image Manipulation Program",
                                  "gimp", AppKind::other},
                      ResolveCase{"id_is_class_lower_cased", "Mousepad", "mousepad", "Mousepad", "mousepad",
                                  AppKind::other},
                      ResolveCase{"id_ends_in_dot_class", "Nautilus", "org.gnome.Nautilus", "Files",
                                  "org.gnome.Nautilus", AppKind::other},
                      ResolveCase{"unknown_class_is_its_own_name", "Frobnicator", "", "Frobnicator", "",
                                  AppKind::other},
                      ResolveCase{"no_class", "", "", "", "", AppKind::other}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(IdentityTable, ShipsTheCommandRuleAndRefusesOtherJson) {
    const auto& t = automation::appTable();
    EXPECT_EQ(int(t.commandUsual), int(platform::modControl));
    EXPECT_EQ(int(t.commandTerminal), int(platform::modControl | platform::modShift));
    EXPECT_NE(t.byId("org.chromium.Chromium"), nullptr);
    // The three texts fail at different points: the top level is an array, apps is a number, and
    // the last object is never closed.
    EXPECT_FALSE(platform::IdentityTable::parse("[]"));
    EXPECT_FALSE(platform::IdentityTable::parse("{\"apps\": 3}"));
    EXPECT_FALSE(platform::IdentityTable::parse("{"));
}

} // namespace
