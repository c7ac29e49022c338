#pragma once
// App activations on X11, on a connection of its own: each change of the root window's
// _NET_ACTIVE_WINDOW reports the newly active window's app by its WM_CLASS class and its
// _NET_WM_PID, named by `Namer` (the desktop entry's Name for a class); windows of this process
// never count. Hiding iconifies every managed top-level
// window of a process (ICCCM WM_CHANGE_STATE to IconicState). Main thread only.
#include "companion/Focus.h"

#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QSocketNotifier;
struct xcb_connection_t;

namespace companion {

class XcbActivations final : public QObject, public Activations {
    Q_OBJECT
public:
    // The name an app is reported by, from its WM_CLASS class; none: the class itself.
    using Namer = std::function<std::string(const std::string& wmClass)>;
    explicit XcbActivations(Namer namer = {}, QObject* parent = nullptr);
    ~XcbActivations() override;

    void setHandler(Handler handler) override { handler_ = std::move(handler); }
    void hide(std::int64_t pid) override;

private:
    void readEvents();
    void report();
    std::optional<std::uint32_t> cardinal(std::uint32_t window, std::uint32_t property);
    std::string windowClass(std::uint32_t window);
    std::uint32_t atom(const char* name);

    xcb_connection_t* c_ = nullptr;
    std::uint32_t root_ = 0;
    std::uint32_t activeAtom_ = 0, pidAtom_ = 0, clientsAtom_ = 0, changeStateAtom_ = 0;
    std::uint32_t lastActive_ = 0;
    std::unique_ptr<QSocketNotifier> notifier_;
    Handler handler_;
    Namer namer_;
};

} // namespace companion
