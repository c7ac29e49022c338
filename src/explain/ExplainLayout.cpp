/*
 * Turns a pointer position and the explanation's state into plain values for the card: a frame,
 * the texts and switches of its parts, and its buttons. The frame takes two steps, first the
 * working area of the screen under the pointer, then the card's place inside that area. Nothing is
 * kept between calls.
 */
#include "explain/ExplainLayout.h"

#include "base/Text.h"

#include <algorithm>

namespace ExplainLayout {

namespace {

// A pointer on a screen's top edge is on that screen, one on its bottom edge is on the one below.
bool holds(const geo::Rect& r, geo::Point p) {
    return p.x >= r.x && p.x < r.maxX() && p.y > r.y && p.y <= r.maxY();
}

} // namespace

geo::Rect workingArea(geo::Point p, const std::vector<platform::ScreenDescription>& screens,
                      std::optional<std::size_t> mainIndex) {
    for (const auto& s : screens)
        if (holds(s.frame, p)) return s.visibleFrame;
    // An index past the end of the list is passed over and the fixed area below is used.
    if (mainIndex && *mainIndex < screens.size()) return screens[*mainIndex].visibleFrame;
    return {0, 0, 1440, 900};
}

geo::Rect cardFrame(geo::Point p, const geo::Rect& area) {
    double x = p.x + gap;
    // In an area from 0 to 1440, a pointer at 1100 would end the card at 1494, past 1432, so it
    // opens leftwards at 706.
    if (area.maxX() - margin < p.x + gap + cardWidth) x = p.x - cardWidth - gap;
    x = std::max(x, area.x + margin);
    double y = p.y - cardHeight - below;
    // With the area's bottom at 0 and its top at 900, a pointer at 200 gives -60, so the card's
    // bottom edge moves up to 214.
    if (y < area.y + margin) y = std::min(p.y + gap, area.maxY() - cardHeight - margin);
    return {x, y, cardWidth, cardHeight};
}

geo::Rect cardFrame(geo::Point p, const std::vector<platform::ScreenDescription>& screens,
                    std::optional<std::size_t> mainIndex) {
    return cardFrame(p, workingArea(p, screens, mainIndex));
}

Shown shown(const State& s) {
    Shown out;
    const bool chosen = !s.brainLabel.empty();
    out.subtitle = chosen ? s.brainLabel : s.busy ? "Finding your AI…" : "Your AI can look at it";
    out.copy = !s.answer.empty();
    // Tested before onDevice, so a first request shows its status line even while no back-end is
    // known.
    if (s.busy && s.answer.empty()) {
        out.body = Body::status;
        out.status = s.brainThinking.empty() ? "Reading your screen…" : s.brainThinking;
    } else if (s.onDevice) {
        out.body = Body::answer;
        out.followUpRunning = s.busy;
    } else {
        out.body = Body::notice;
        out.notice =
            "To answer right here, Tulo uses Claude Code or Codex (they run on your Claude or ChatGPT "
            "plan), a Claude API key, or Apple Intelligence. None is set up on this Mac yet, so hand it "
            "to your AI below.";
        out.excerpt = base::text::graphemePrefix(s.seen, excerptLength);
    }
    out.field = s.onDevice;
    out.lead = s.onDevice ? "Go deeper" : "Ask";
    out.ring = s.busy;
    return out;
}

std::vector<Button> buttons(const std::vector<Service>& offered, bool onDevice) {
    std::vector<Button> out;
    for (std::size_t i = 0; i < offered.size() && i < 3; ++i)
        out.push_back({offered[i].id, offered[i].name, !onDevice && offered[i].id == offered.front().id});
    return out;
}

} // namespace ExplainLayout
