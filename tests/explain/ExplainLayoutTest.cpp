// The card's rules: where it opens beside the pointer on which screen, and what its header,
// body and footer show in each state of the explanation.
#include "explain/ExplainLayout.h"

#include <gtest/gtest.h>

namespace {

using ExplainLayout::Body;

// Checks the layout rules as plain functions: values go in, a frame or a description of the card
// comes out, and no window is opened. Placement first picks a working area, from the screen under
// the pointer, else the main one, else a fixed fallback, and then sets the card within it beside
// the pointer. The content rules turn one state into the subtitle, body, status and flags, and a
// list of services into buttons. Rectangles here have their origin at the bottom left with y
// upwards, so "below the pointer" means a smaller y.
platform::ScreenDescription screen(geo::Rect frame, geo::Rect visible) {
    platform::ScreenDescription s;
    s.frame = frame;
    s.visibleFrame = visible;
    return s;
}

TEST(ExplainPlacement, TheCardOpensBesideThePointerWithinTheScreenItIsOn) {
    // 1920 × 1080 with a 24-point top bar, and a second display to its right with a 40-point dock
    // at its bottom.
    const auto main = screen({0, 0, 1920, 1080}, {0, 0, 1920, 1056});
    // The visible part runs from y −160 to 576: the frame's −200 to 600, less 40 for the dock and
    // 24 for the bar. The negative origin shows that limits are taken from the area and not from
    // zero.
    const auto right = screen({1920, -200, 1280, 800}, {1920, -160, 1280, 736});
    const std::vector<platform::ScreenDescription> both{main, right};
    struct Case {
        const char* name;
        geo::Point p;
        std::vector<platform::ScreenDescription> screens;
        std::optional<std::size_t> main;
        geo::Rect frame;
    };
    // The short area needs each of the steps: 600 + 394 = 994 is over 792, so x is 600 − 394 =
    // 206; 200 − 260 = −60 is under 8, so y becomes 214; its top, 464, is over 268, so y drops to
    // 268 − 250 = 18. On the narrow screen 100 − 394 = −294 is raised to 8.
    const std::vector<Case> cases{
        {"right of the pointer, its top 10 below it", {600, 700}, both, 0, {614, 440, 380, 250}},
        // 1500 + 394 = 1894 still fits under 1912; 1520 + 394 = 1914 does not.
        {"just fits on the right", {1500, 700}, both, 0, {1514, 440, 380, 250}},
        {"near the right edge: to the left, 14 from the pointer",
         {1520, 700},
         both,
         0,
         {1126, 440, 380, 250}},
        // 268 − 260 = 8 is not below 8; 267 − 260 = 7 is.
        {"just fits below", {600, 268}, both, 0, {614, 8, 380, 250}},
        {"near the bottom: above the pointer", {600, 267}, both, 0, {614, 281, 380, 250}},
        {"near the bottom of a short area: top kept 8 under the top",
         {600, 200},
         {screen({0, 0, 800, 300}, {0, 0, 800, 276})},
         0,
         {206, 18, 380, 250}},
        {"far left of a narrow screen: pushed in over the pointer",
         {100, 500},
         {screen({0, 0, 480, 800}, {0, 0, 480, 776})},
         0,
         {8, 240, 380, 250}},
        {"on the second display: its own visible frame", {3100, 400}, both, 0, {2706, 140, 380, 250}},
        {"low on the second display: above, under its own top", {3100, -100}, both, 0, {2706, -86, 380, 250}},
        {"on no screen: the main one's visible frame", {5000, 700}, both, 1, {4606, 440, 380, 250}},
        {"no screen at all: 1440 × 900 at the origin", {1300, 100}, {}, std::nullopt, {906, 114, 380, 250}},
        {"no screen holds it and none is main: the same fallback",
         {-50, 100},
         both,
         std::nullopt,
         {8, 114, 380, 250}},
    };
    // The case's name is printed on a failure, as the loop would otherwise not say which row it
    // was.
    for (const auto& c : cases)
        EXPECT_EQ(ExplainLayout::cardFrame(c.p, c.screens, c.main), c.frame) << c.name;
}

TEST(ExplainPlacement, AScreensTopEdgeBelongsToItAndItsBottomEdgeToTheOneBelow) {
    const auto upper = screen({0, 1080, 1920, 1080}, {0, 1080, 1920, 1000});
    const auto lower = screen({0, 0, 1920, 1080}, {0, 0, 1920, 1056});
    // The upper screen comes first, so a bottom edge wrongly counted as its own would be found
    // before the lower screen is tried.
    const std::vector<platform::ScreenDescription> list{upper, lower};
    // In this check and the next, the main index names the other screen, so the right answer can't
    // come from the fallback. At y 1080 the two frames touch, and the point goes to the one below.
    EXPECT_EQ(ExplainLayout::workingArea({10, 1080}, list, 0), lower.visibleFrame);
    EXPECT_EQ(ExplainLayout::workingArea({10, 2160}, list, 1), upper.visibleFrame);
    EXPECT_EQ(ExplainLayout::workingArea({1920, 500}, list, 1), lower.visibleFrame)
        << "past the right edge: main";
}

TEST(ExplainCardRules, EachStateShowsItsPartsOfTheCard) {
    struct Case {
        const char* name;
        // In order: busy, onDevice, answer, seen, brainLabel, brainThinking.
        ExplainLayout::State state;
        std::string subtitle;
        Body body;
        std::string status;
        // Each flag follows from the state: copy needs an answer, field needs onDevice, ring
        // follows busy, and followUp needs both busy and an answer.
        bool copy, field, followUp, ring;
        std::string lead;
    };
    // The body is chosen by the answer first: with one it is shown even while busy, and the status
    // is empty although a thinking text is set. Without one, onDevice decides between the status
    // and the notice.
    const std::vector<Case> cases{
        {"reading",
         {true, true, "", "", "", ""},
         "Finding your AI…",
         Body::status,
         "Reading your screen…",
         false,
         true,
         false,
         true,
         "Go deeper"},
        {"answering",
         {true, true, "", "Error 42", "Claude Code", "Claude Code is looking…"},
         "Claude Code",
         Body::status,
         "Claude Code is looking…",
         false,
         true,
         false,
         true,
         "Go deeper"},
        {"answered",
         {false, true, "It means X.", "Error 42", "Claude Code", "Claude Code is looking…"},
         "Claude Code",
         Body::answer,
         "",
         true,
         true,
         false,
         false,
         "Go deeper"},
        {"a follow-up running",
         {true, true, "It means X.", "", "Codex", "Codex is thinking…"},
         "Codex",
         Body::answer,
         "",
         true,
         true,
         true,
         true,
         "Go deeper"},
        {"nothing to read on the device",
         {false, true, "There's no text in that box.", "", "Apple", "…"},
         "Apple",
         Body::answer,
         "",
         true,
         true,
         false,
         false,
         "Go deeper"},
        {"no back-end",
         {false, false, "", "Error 42", "", ""},
         "Your AI can look at it",
         Body::notice,
         "",
         false,
         false,
         false,
         false,
         "Ask"},
    };
    for (const auto& c : cases) {
        // One call gives the whole description, so parts that must agree, such as the body and its
        // status, are checked from the same result.
        const auto s = ExplainLayout::shown(c.state);
        EXPECT_EQ(s.subtitle, c.subtitle) << c.name;
        EXPECT_EQ(s.body, c.body) << c.name;
        EXPECT_EQ(s.status, c.status) << c.name;
        EXPECT_EQ(s.copy, c.copy) << c.name;
        EXPECT_EQ(s.field, c.field) << c.name;
        EXPECT_EQ(s.followUpRunning, c.followUp) << c.name;
        EXPECT_EQ(s.ring, c.ring) << c.name;
        EXPECT_EQ(s.lead, c.lead) << c.name;
    }
}

TEST(ExplainCardRules, WithoutABackEndTheNoticeShowsTheStartOfWhatWasRead) {
    ExplainLayout::State s;
    s.onDevice = false;
    EXPECT_EQ(
        ExplainLayout::shown(s).notice,
        "To answer right here, Tulo uses Claude Code or Codex (they run on your Claude or ChatGPT plan), a "
        "Claude API key, or Apple Intelligence. None is set up on this Mac yet, so hand it to your AI "
        "below.");
    EXPECT_EQ(ExplainLayout::shown(s).excerpt, "") << "nothing read, nothing shown";
    // 239 letters and a family emoji of several code points: the cut counts it as one.
    const std::string family = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";
    // The limit is 240 characters as a reader sees them. The emoji is the 240th, though it takes
    // five code points and 18 bytes; a cut by bytes or code points would break it apart. "bcd" is
    // past the limit and is dropped.
    s.seen = std::string(239, 'a') + family + "bcd";
    EXPECT_EQ(ExplainLayout::shown(s).excerpt, std::string(239, 'a') + family);
}

TEST(ExplainCardRules, TheFirstThreeServicesGetButtonsAndTheFirstLeadsWithoutABackEnd) {
    const std::vector<ExplainLayout::Service> four{
        {"claude", "Claude"}, {"chatgpt", "ChatGPT"}, {"gemini", "Gemini"}, {"perplexity", "Perplexity"}};
    using B = ExplainLayout::Button;
    // The second argument is onDevice. It changes only which button is primary; the choice of
    // three and their order stay the same.
    EXPECT_EQ(ExplainLayout::buttons(four, false),
              (std::vector<B>{
                  {"claude", "Claude", true}, {"chatgpt", "ChatGPT", false}, {"gemini", "Gemini", false}}));
    EXPECT_EQ(ExplainLayout::buttons(four, true),
              (std::vector<B>{
                  {"claude", "Claude", false}, {"chatgpt", "ChatGPT", false}, {"gemini", "Gemini", false}}));
    // Place in the list decides, not the id: the service that got no button as the fourth leads
    // when it is alone.
    EXPECT_EQ(ExplainLayout::buttons({four[3]}, false), (std::vector<B>{{"perplexity", "Perplexity", true}}));
    // With no services there is no first one to mark, and the result is simply empty.
    EXPECT_TRUE(ExplainLayout::buttons({}, false).empty());
}

} // namespace
