#pragma once
// Desktop apps by bundle-style id, through GIO's desktop entries: whether one is installed and
// starting it with addresses. The ids of an app's entries come from the identity table (then the
// id itself). Answers are kept per id until GIO reports that the installed apps changed, so a
// read never scans a folder. GIO passes each address to the program as one argument, never
// through a shell. Main thread only (GIO's change report arrives on the main loop).
#include "platform/AppIdentity.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

class DesktopApps {
public:
    explicit DesktopApps(const platform::IdentityTable& table);
    ~DesktopApps();
    DesktopApps(const DesktopApps&) = delete;
    DesktopApps& operator=(const DesktopApps&) = delete;

    bool installed(const std::string& bundleID) const;
    // False when no entry is installed or it would not start.
    bool launch(const std::string& bundleID, const std::vector<std::string>& urls) const;
    // The installed entry's id ("claude-desktop"), none when there is none.
    std::optional<std::string> entryId(const std::string& bundleID) const;

    void forget() { known_.clear(); } // the installed apps changed

private:
    const platform::IdentityTable& table_;
    mutable std::map<std::string, std::optional<std::string>, std::less<>> known_;
    void* monitor_ = nullptr;
    unsigned long handler_ = 0;
};
