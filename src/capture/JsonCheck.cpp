#include "base/Text.h"
#include "capture/ClipDecoder.h"
#include "capture/Decimal.h"
#include "capture/JsonTree.h"

#include <string>
#include <variant>

namespace ClipDecoder {
namespace {

constexpr std::size_t messageLimit = 90;

} // namespace

std::optional<Decoded> json(std::string_view text) {
    if (!text.starts_with('{') && !text.starts_with('[')) return std::nullopt;

    auto result = jsontree::read(text);
    if (auto* failure = std::get_if<jsontree::Failure>(&result)) {
        // The message can quote the text it stopped at, which may be cut inside a character.
        const std::string message = base::text::sanitizeUtf8(failure->message);
        return Decoded{.kind = Decoded::Kind::json,
                       .title = "Broken JSON",
                       .detail = message.empty() ? std::string("It doesn't parse.")
                                                 : base::text::graphemePrefix(message, messageLimit),
                       .copy = std::nullopt,
                       .hex = std::nullopt,
                       .open = std::nullopt};
    }

    const auto& tree = std::get<jsontree::Tree>(result);
    const bool object = tree.rootType() == jsontree::Tree::Type::object;
    return Decoded{.kind = Decoded::Kind::json,
                   .title = "Valid JSON",
                   .detail = decimal(tree.rootSize()) + (object ? " keys" : " items") +
                             ". Copy gives it back pretty.",
                   .copy = tree.pretty(),
                   .hex = std::nullopt,
                   .open = std::nullopt};
}

} // namespace ClipDecoder
