/*
 * Finds the desktop entry behind an app id and starts it with addresses. installed and launch both
 * go through entryId, which remembers hits and misses in known_ until GIO's monitor signals a
 * change and forget empties it. The identity table is held by reference and must outlive the
 * object.
 */
#include "ai/DesktopApps.h"

#include "base/Log.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

namespace {

void appsChanged(GAppInfoMonitor*, gpointer self) {
    static_cast<DesktopApps*>(self)->forget();
}

} // namespace

DesktopApps::DesktopApps(const platform::IdentityTable& table) : table_(table) {
    GAppInfoMonitor* monitor = g_app_info_monitor_get();
    monitor_ = monitor;
    handler_ = g_signal_connect(monitor, "changed", G_CALLBACK(appsChanged), this);
}

DesktopApps::~DesktopApps() {
    auto* monitor = static_cast<GAppInfoMonitor*>(monitor_);
    // GIO's monitor is shared and can outlive this object, so the handler, which holds a raw
    // pointer to it, must go first.
    if (handler_ != 0) g_signal_handler_disconnect(monitor, handler_);
    g_object_unref(monitor);
}

std::optional<std::string> DesktopApps::entryId(const std::string& bundleID) const {
    if (bundleID.empty()) return std::nullopt;
    if (auto it = known_.find(bundleID); it != known_.end()) return it->second;
    std::vector<std::string> ids;
    if (const platform::IdentityRow* row = table_.byId(bundleID))
        ids.insert(ids.end(), row->desktopIds.begin(), row->desktopIds.end());
    ids.push_back(bundleID);
    std::optional<std::string> found;
    for (const std::string& id : ids) {
        if (GDesktopAppInfo* info = g_desktop_app_info_new((id + ".desktop").c_str())) {
            g_object_unref(info);
            found = id;
            break;
        }
    }
    // A miss is stored as well, so asking again about an absent app costs no new lookup.
    known_.emplace(bundleID, found);
    return found;
}

bool DesktopApps::installed(const std::string& bundleID) const {
    return entryId(bundleID).has_value();
}

bool DesktopApps::launch(const std::string& bundleID, const std::vector<std::string>& urls) const {
    const auto id = entryId(bundleID);
    if (!id) return false;
    GDesktopAppInfo* info = g_desktop_app_info_new((*id + ".desktop").c_str());
    if (info == nullptr) {
        // The remembered entry is gone, so the next call has to look it up afresh.
        known_.erase(bundleID);
        return false;
    }
    GList* list = nullptr;
    // Prepending in reverse keeps the order of urls. The nodes borrow the strings, so g_list_free
    // releases the nodes alone.
    for (auto it = urls.rbegin(); it != urls.rend(); ++it)
        list = g_list_prepend(list, const_cast<char*>(it->c_str()));
    GError* error = nullptr;
    const gboolean ok = g_app_info_launch_uris(G_APP_INFO(info), list, nullptr, &error);
    g_list_free(list);
    g_object_unref(info);
    if (!ok) {
        base::log("could not start " + *id + ": " + (error != nullptr ? error->message : "unknown error"));
        if (error != nullptr) g_error_free(error);
        return false;
    }
    return true;
}
