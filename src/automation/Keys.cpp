#include "automation/Keys.h"

#include "platform/Pasteboard.h"
#include "shell/Clipboard.h"

#include <QPointer>
#include <X11/XF86keysym.h>

namespace automation {

Keys::Keys(Deps deps, QObject* parent) : QObject(parent), d_(std::move(deps)) {}

void Keys::send(const std::string& chord) {
    const auto parsed = KeyChord::parse(chord);
    if (!parsed) return;
    const platform::AppKind kind = d_.frontKind ? d_.frontKind() : platform::AppKind::other;
    d_.sender.send(KeyChord::stroke(*parsed, kind, d_.rule));
}

void Keys::press(const std::string& chord) {
    if (!trusted()) {
        askForAccess();
        return;
    }
    send(chord);
    d_.haptics.perform(platform::Haptic::generic);
}

void Keys::askForAccess() {
    // X11 has no prompt to show: keys either can be sent or cannot.
    if (!trusted() && d_.say)
        d_.say({"Let Tulo press keys for you", "System Settings > Privacy & Security > Accessibility > Tulo",
                "hand.tap.fill", false, accessAlertSeconds});
    if (d_.refreshTrust) d_.refreshTrust();
}

void Keys::copyThenCapture() {
    if (!trusted()) {
        askForAccess();
        return;
    }
    const std::int64_t before = Clipboard::pasteboard().changeCount();
    // The copy lands within milliseconds, long before the check below: until then every change is
    // the app's own, so the copy watcher neither records nor answers it.
    Clipboard::expectOwnChange(true);
    send("cmd+c");
    d_.scheduler.after(captureDelay, [this, before] {
        Clipboard::expectOwnChange(false);
        if (Clipboard::pasteboard().changeCount() == before) {
            if (d_.say)
                d_.say(
                    {"Nothing selected", "Select something first.", "cursorarrow.rays", false, std::nullopt});
            return;
        }
        Clipboard::markOwnWrite();
        if (d_.captureNow) d_.captureNow();
    });
}

void Keys::media(int key) {
    platform::MediaCommand command;
    std::uint32_t keysym;
    switch (key) {
    case playPause:
        command = platform::MediaCommand::playPause, keysym = XF86XK_AudioPlay;
        break;
    case nextTrack:
        command = platform::MediaCommand::next, keysym = XF86XK_AudioNext;
        break;
    case previousTrack:
        command = platform::MediaCommand::previous, keysym = XF86XK_AudioPrev;
        break;
    default:
        return;
    }
    // Without a player on the bus, the media key itself reaches whatever listens for it.
    // The answer may come after this object is gone.
    d_.media.command(command, [self = QPointer<Keys>(this), keysym](bool delivered) {
        if (!delivered && self) self->d_.sender.send({keysym, 0});
    });
}

} // namespace automation
