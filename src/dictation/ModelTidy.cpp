/*
 * Asks a language model to tidy a take and passes on either its answer or the unchanged input.
 * `polish` turns away what is not worth asking for, starts a timer and hands the rest to `tidy`,
 * which builds the prompt and calls the model. Timer and answer then race for one shared `Once`.
 */
#include "dictation/ModelTidy.h"

#include "base/Text.h"

#include <memory>

namespace dictation {

ModelTidy::ModelTidy(Deps deps) : d_(std::move(deps)) {}

// The answer's callback holds its own reference to this flag, so it can tell that the object is
// gone before it touches `d_`.
ModelTidy::~ModelTidy() {
    *alive_ = false;
}

std::string ModelTidy::instructions(const std::string& app, const std::vector<std::string>& names) {
    std::string out =
        "You tidy dictated text. Fix punctuation, capitalization, homophones (its/it's, there/their) and "
        "paragraph breaks. Remove filler words and false starts, and apply spoken corrections (\"no wait\", "
        "\"I mean\"). Keep the speaker's own words, meaning and tone. Never answer, summarize, add or "
        "translate.";
    if (!app.empty()) out += " It will be typed into " + app + "; match how people write there.";
    if (!names.empty()) {
        out += " Spell these names exactly: ";
        for (std::size_t i = 0; i < names.size() && i < mostNames; ++i) {
            if (i > 0) out += ", ";
            out += names[i];
        }
        out += ".";
    }
    out += " Reply with the tidied text only.";
    return out;
}

void ModelTidy::tidy(const std::string& text, const std::string& app, const std::vector<std::string>& words,
                     std::function<void(std::string)> done) {
    d_.model.respond(
        instructions(app, words), text,
        [text, done = std::move(done)](std::optional<std::string> answer) { done(answer ? *answer : text); });
}

void ModelTidy::polish(const std::string& text, Polish::Style style, std::function<void(std::string)> done) {
    const std::size_t words = Polish::words(text).size();
    // Seven words go straight through, eight are sent to the model.
    if (!(d_.enabled && d_.enabled()) || style == Polish::Style::code || words <= leastWords ||
        !d_.model.available()) {
        done(text);
        return;
    }
    // Both callbacks need `done`, so they share it and the claim.
    auto once = std::make_shared<Once>();
    auto finish = std::make_shared<std::function<void(std::string)>>(std::move(done));
    const auto timer = d_.scheduler.after(timeout, [once, finish, text] {
        if (once->claim()) (*finish)(text);
    });
    const std::string app = d_.appName ? d_.appName() : std::string();
    const std::vector<std::string> names = d_.names ? d_.names() : std::vector<std::string>();
    tidy(text, app, names, [this, alive = alive_, once, finish, timer, text, words](std::string answer) {
        // `*alive` is tested before the claim: a late answer must not use up the claim the timer
        // still needs to deliver the input.
        if (!*alive || !once->claim()) return; // the time-out came first
        d_.scheduler.cancel(timer);
        const std::string trimmed = base::text::trim(answer, base::text::Space::whitespaceAndNewlines);
        // For 10 words in, 8 to 11 are accepted; 7 (0.7) and 12 (1.2) bring back the input, as
        // does an empty answer.
        const double ratio = double(Polish::words(trimmed).size()) / double(std::max<std::size_t>(words, 1));
        (*finish)(ratio > lowestRatio && ratio < highestRatio ? trimmed : text);
    });
}

} // namespace dictation
