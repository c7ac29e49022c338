// The process runner on scripts the tests write: exit codes, streams, start failures, time-outs
// that take the whole process group, a child's child holding a pipe, the output cap, and an
// argument vector that reaches the program byte for byte.
#include "ai/Shell.h"

#include "Scripts.h"
#include "support/TestEnv.h"

#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

using ai_test::script;
using testing_support::readAll;
using testing_support::ScratchDir;

namespace {

struct RunCase {
    const char* name;
    const char* body;
    int code;
    const char* out;
    const char* err;
};

class ShellRun : public ::testing::TestWithParam<RunCase> {};

// Whether a process has ended (gone, or only a zombie nobody reaped yet).
bool ended(pid_t pid) {
    const std::string stat = readAll("/proc/" + std::to_string(pid) + "/stat");
    if (stat.empty()) return true;
    const auto close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z';
}

pid_t pidIn(const std::string& path) {
    return static_cast<pid_t>(std::stol(readAll(path)));
}

} // namespace

TEST_P(ShellRun, GivesCodeAndBothStreams) {
    ScratchDir dir;
    const auto& c = GetParam();
    const auto result = Shell::run(script(dir, "child", c.body), {}, std::nullopt, 10);
    EXPECT_EQ(result.code, c.code);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
    EXPECT_FALSE(result.timedOut);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShellRun,
    ::testing::Values(
        RunCase{"ExitThreeWithItsError", "echo partial; echo broke >&2; exit 3", 3, "partial\n", "broke\n"},
        RunCase{"InputIsEndOfFileAtOnce", "cat; read line; echo \"read gave $?\"", 0, "read gave 1\n", ""},
        RunCase{"OutputNotUtf8IsEmpty", "printf 'ok\\377\\376'; printf 'fine' >&2", 0, "", "fine"},
        RunCase{"KilledBySignal", "kill -9 $$", 9, "", ""},
        RunCase{"Utf8KeptAsIs", "printf 'h\\303\\251 \\360\\237\\224\\221'", 0, "hé 🔑", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Shell, AChildThatCannotStartGivesMinusOneAndTheReason) {
    ScratchDir dir;
    const std::string notExecutable = script(dir, "plain", "echo no", 0644);
    const std::string fine = script(dir, "fine", "echo yes");
    struct Case {
        std::string path;
        std::optional<std::string> cwd;
    } cases[] = {
        {dir.file("missing"), std::nullopt}, {notExecutable, std::nullopt}, {fine, dir.file("no-folder")}};
    for (const auto& c : cases) {
        const auto result = Shell::run(c.path, {}, c.cwd, 5);
        EXPECT_EQ(result.code, -1) << c.path;
        EXPECT_EQ(result.out, "");
        EXPECT_FALSE(result.err.empty());
        EXPECT_FALSE(result.timedOut);
    }
}

TEST(Shell, RunsInTheGivenFolderAndDrainsLargeOutput) {
    ScratchDir dir;
    const auto here = Shell::run(script(dir, "where", "pwd"), {}, dir.path(), 5);
    EXPECT_EQ(here.out, std::filesystem::canonical(dir.path()).string() + "\n");

    // Far more than a pipe holds, on both streams at once.
    const auto big = Shell::run(script(dir, "big",
                                       "head -c 1048576 /dev/zero | tr '\\0' a; "
                                       "head -c 1048576 /dev/zero | tr '\\0' b >&2; exit 0"),
                                {}, std::nullopt, 20);
    EXPECT_EQ(big.code, 0);
    EXPECT_EQ(big.out, std::string(1048576, 'a'));
    EXPECT_EQ(big.err, std::string(1048576, 'b'));
}

TEST(Shell, EachStreamKeepsItsFirstSixteenMegabytesWithoutSplittingACharacter) {
    ScratchDir dir;
    const std::size_t cap = 16u << 20;
    // 20 MB of a two-byte character after one ASCII byte: the cap falls inside a character.
    const auto result = Shell::run(
        script(
            dir, "flood",
            "printf a; yes é | tr -d '\\n' | head -c 20971520; head -c 20971520 /dev/zero | tr '\\0' e >&2"),
        {}, std::nullopt, 30);
    EXPECT_EQ(result.code, 0);
    ASSERT_EQ(result.out.size(), cap - 1);
    EXPECT_EQ(result.out.substr(0, 3), "aé");
    EXPECT_EQ(result.out.substr(result.out.size() - 2), "é");
    EXPECT_EQ(result.err, std::string(cap, 'e'));
}

TEST(Shell, BoxCutsOnlyBetweenCharacters) {
    struct Case {
        std::size_t cap;
        std::string in;
        std::string kept;
    } cases[] = {{4, "aéé", "aé"},  {5, "aéé", "aéé"}, {3, "🔑", ""},
                 {6, "ab🔑", "ab🔑"}, {5, "ab🔑", "ab"},  {2, "abc", "ab"}};
    for (const auto& c : cases) {
        Shell::Box box(c.cap);
        box.add(c.in);
        box.add("more");
        EXPECT_EQ(box.bytes(), c.kept) << c.in << " at " << c.cap;
        EXPECT_TRUE(box.overflowed());
    }
    Shell::Box bad;
    bad.add("\xc3");
    EXPECT_EQ(bad.text(), "");
    EXPECT_EQ(bad.size(), 1u);
}

TEST(Shell, ATimeOutGivesMinusTwoWithWhatWasWritten) {
    ScratchDir dir;
    const auto result = Shell::run(script(dir, "slow", "echo before; echo warn >&2; sleep 30; echo after"),
                                   {}, std::nullopt, 0.3);
    EXPECT_EQ(result.code, -2);
    EXPECT_TRUE(result.timedOut);
    EXPECT_EQ(result.out, "before\n");
    EXPECT_EQ(result.err, "warn\n");
}

TEST(Shell, AfterATimeOutNothingOfTheGroupRunsOnEvenWhatIgnoresTheSignal) {
    ScratchDir dir;
    const std::string body = "trap '' TERM; echo $$ > " + dir.file("leader") + "; sleep 30 & echo $! > " +
                             dir.file("child") + "; echo started; wait; wait";
    // The time-out leaves a loaded machine time to start the script; a killed process may take a
    // moment to be gone once the run returns.
    const auto result = Shell::run(script(dir, "stubborn", body), {}, std::nullopt, 1.5);
    EXPECT_EQ(result.code, -2);
    EXPECT_TRUE(result.timedOut);
    EXPECT_EQ(result.out, "started\n");
    const pid_t leader = pidIn(dir.file("leader"));
    const pid_t child = pidIn(dir.file("child"));
    EXPECT_TRUE(testing_support::waitFor([&] { return ended(leader); }, 1000));
    EXPECT_TRUE(testing_support::waitFor([&] { return ended(child); }, 1000));
}

TEST(Shell, AGrandchildHoldingThePipeDoesNotHoldTheResult) {
    ScratchDir dir;
    const std::string body = "echo hi; sleep 30 & echo $! > " + dir.file("child") + "; exit 0";
    const auto result = Shell::run(script(dir, "parent", body), {}, std::nullopt, 20);
    EXPECT_EQ(result.code, 0);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.out, "hi\n");
    ::kill(pidIn(dir.file("child")), SIGKILL);
}

TEST(Shell, AHostilePromptReachesTheToolByteForByteThroughTheLoginShell) {
    ScratchDir dir;
    // Prints each argument followed by a NUL, so any change or split would show.
    const std::string tool = script(dir, "tool", "for a; do printf '%s\\0' \"$a\"; done");
    const std::vector<std::string> hostile = {
        "it's \"quoted\"", "`touch x`", "$(touch x)", "a\nb\r\n; touch x", "$HOME ${PATH} \\ * ?", "-p", ""};
    std::vector<std::string> args = {"-lc", "exec \"$0\" \"$@\"", tool};
    args.insert(args.end(), hostile.begin(), hostile.end());
    const auto result = Shell::run("/bin/sh", args, dir.path(), 10);
    ASSERT_EQ(result.code, 0) << result.err;
    std::string expected;
    for (const auto& a : hostile)
        expected += a + '\0';
    EXPECT_EQ(result.out, expected);
    EXPECT_FALSE(std::filesystem::exists(dir.file("x")));
}
