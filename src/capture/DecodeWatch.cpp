#include "capture/DecodeWatch.h"

#include "base/Text.h"
#include "capture/ClipDecoder.h"
#include "capture/Clips.h"
#include "island/Hub.h"
#include "shell/Clipboard.h"
#include "shell/TuloConfig.h"

#include <QUrl>

namespace {

std::string symbolFor(const Decoded& d) {
    switch (d.kind) {
    case Decoded::Kind::math:
        return "equal.circle.fill";
    case Decoded::Kind::unit:
        return "ruler.fill";
    case Decoded::Kind::color:
        return "paintpalette.fill";
    case Decoded::Kind::time:
    case Decoded::Kind::timestamp:
        return "clock.fill";
    case Decoded::Kind::link:
        return "link";
    case Decoded::Kind::json:
        return d.title == "Valid JSON" ? "curlybraces" : "exclamationmark.triangle.fill";
    case Decoded::Kind::text:
        return "text.alignleft";
    case Decoded::Kind::setup:
        return "wand.and.stars";
    case Decoded::Kind::tracking:
        return "shippingbox.fill";
    }
    return "equal.circle.fill";
}

std::string copyTitle(const Decoded& d) {
    switch (d.kind) {
    case Decoded::Kind::color:
        return d.copy && d.copy->starts_with("#") ? "Copy hex" : "Copy rgb";
    case Decoded::Kind::link:
        return "Copy clean";
    case Decoded::Kind::json:
        return "Copy pretty";
    default:
        return "Copy";
    }
}

// Only an absolute web address is handed to the browser.
bool isWebAddress(const std::string& text) {
    const QUrl url(QString::fromStdString(text), QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty() && (url.scheme() == "https" || url.scheme() == "http");
}

} // namespace

DecodeWatch::DecodeWatch(Deps deps, QObject* parent)
    : QObject(parent), deps_(std::move(deps)), lastChange_(deps_.pasteboard.changeCount()),
      settleTimer_(deps_.scheduler) {}

DecodeWatch::~DecodeWatch() {
    *alive_ = false;
    if (started_) deps_.pasteboard.setChangeHandler({});
}

void DecodeWatch::start() {
    if (started_) return;
    started_ = true;
    deps_.pasteboard.setChangeHandler([this] {
        if (!settleTimer_.active()) settleTimer_.start(settle, [this] { poll(); });
    });
}

void DecodeWatch::poll() {
    const std::int64_t count = deps_.pasteboard.changeCount();
    if (count == lastChange_) return;
    lastChange_ = count;
    // The app's own writes: marked, still owned by us, or expected while another app copies for us.
    if (count == Clipboard::ownChange() || deps_.pasteboard.ownedByUs() || Clipboard::expectingOwnChange())
        return;
    std::vector<std::string> skip(skipTypes.begin(), skipTypes.end());
    std::weak_ptr<bool> alive = alive_;
    deps_.reader.read(count, std::move(skip), [this, alive](platform::ClipboardSnapshot copy) {
        if (alive.expired()) return;
        answer(std::move(copy));
    });
}

void DecodeWatch::answer(platform::ClipboardSnapshot copy) {
    // A newer change was seen while this one was read: only the newest is answered.
    if (copy.change != lastChange_ || !copy.ok || copy.marked) return;
    // The history and everything after it see the text cut once; a setup code is read whole.
    std::optional<std::string> full;
    if (copy.text) {
        full = std::move(copy.text);
        copy.text = Clips::cutText(*full);
    }
    deps_.clips.record(copy, deps_.context.appName());
    if (!full) return;

    if (auto record = TuloConfig::fromSetupCode(*full)) {
        offer(*record);
        return;
    }
    full.reset();
    const std::string& cut = *copy.text;
    if (deps_.intuition.copied(cut)) return;
    if (!deps_.hub.config().decode) return;

    ClipDecoder::Context context{deps_.scheduler.now(),
                                 deps_.localZone ? deps_.localZone() : std::string("UTC")};
    if (!deps_.offMain || !base::text::graphemesExceed(cut, offMainText)) {
        if (auto result = ClipDecoder::decode(cut, context)) show(*result, cut);
        return;
    }
    const std::int64_t change = copy.change;
    std::weak_ptr<bool> alive = alive_;
    deps_.offMain([cut, context] { return ClipDecoder::decode(cut, context); },
                  [this, alive, change, cut](std::optional<Decoded> result) {
                      // Dropped when the user has copied something else meanwhile.
                      if (alive.expired() || change != lastChange_ || !result) return;
                      show(*result, cut);
                  });
}

void DecodeWatch::offer(const TuloConfig& record) {
    const Color tint = Color::hex(record.accent);
    Hub& hub = deps_.hub;
    std::vector<AlertAction> actions;
    actions.emplace_back("Not now", false, [&hub] { hub.dismissAlert(); });
    actions.emplace_back("Apply", true, [&hub, record] {
        hub.dismissAlert();
        hub.apply(record);
        hub.say("Setup applied", "Hold the notch to see your recipes.", "wand.and.stars");
    });
    hub.show(IslandAlert("wand.and.stars", tint, "New setup from Tulo Studio",
                         std::to_string(record.recipes.size()) + " recipes. Apply it?", std::move(actions),
                         15.0, tint));
}

void DecodeWatch::show(const Decoded& result, const std::string& original) {
    Hub& hub = deps_.hub;
    std::vector<AlertAction> actions;
    actions.emplace_back("Keep", false, [this, original] {
        if (deps_.keepText) deps_.keepText(original, deps_.context.appName());
    });
    if (result.kind != Decoded::Kind::text) {
        if (result.open && isWebAddress(*result.open)) {
            actions.emplace_back("Track", true, [this, &hub, url = *result.open] {
                if (deps_.openURL) deps_.openURL(url);
                hub.dismissAlert();
            });
        } else if (result.copy) {
            actions.emplace_back(copyTitle(result), true, [&hub, text = *result.copy] {
                Clipboard::copy(text);
                hub.dismissAlert();
            });
        }
    }
    const std::optional<Color> swatch =
        result.hex ? std::optional<Color>(Color::hex(*result.hex)) : std::nullopt;
    const double seconds = result.kind == Decoded::Kind::text ? 3.5 : 5.0;
    hub.show(IslandAlert(symbolFor(result), swatch.value_or(hub.accent()), result.title, result.detail,
                         std::move(actions), seconds, swatch));
}

std::optional<services::Answer> DecodeWatch::decode(const std::string& text, base::WallTime now,
                                                    const std::string& zone) const {
    const auto found = ClipDecoder::decode(text, ClipDecoder::Context{now, zone});
    if (!found) return std::nullopt;
    return services::Answer{std::string(Decoded::rawValue(found->kind)), found->title, found->detail,
                            found->copy};
}
