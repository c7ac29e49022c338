#pragma once
// What the island and the shell use of AI assist: smart mode's start, the AI chat shortcuts and
// their tab sampling, screen explanation and the Claude key prompt.
#include "island/services/CaptureServices.h"
#include "platform/Geo.h"

#include <optional>
#include <string>
#include <vector>

struct Workspace;

namespace services {

class Intuition {
public:
    virtual ~Intuition() = default;
    virtual void start() = 0;
    // Smart mode looks at a copied text first; true when it has shown something of its own.
    virtual bool copied(const std::string& text) = 0;
    // Every picture clipboard history records; smart mode decides whether to offer anything.
    virtual void copiedImage(const std::string& path) = 0;
    // A camera came on; true when smart mode took it and showed an alert of its own.
    virtual bool cameraOn() = 0;
    // A desk was resumed now, whoever asked for it; counted in the habits even while smart mode is off.
    virtual void noteResume(const Workspace& desk) { (void)desk; }
    // The one-time question whether smart mode should be on; only the first call ever asks.
    virtual void askOnce() {}
};

// One AI chat service as the views draw it.
struct ShownAgent {
    std::string id, name, symbol;
    std::string tint;                     // "#RRGGBB"
    std::optional<std::string> appID;     // the bundle-style id of its desktop app, if it has one
    bool installed = false;               // that app is on this machine
    std::optional<std::string> lastTitle; // the last chat seen in a browser
    bool operator==(const ShownAgent&) const = default;
};

class Agents {
public:
    virtual ~Agents() = default;
    // Remembers the last AI chat seen in the front browser; unforced samples are spaced out.
    virtual void sample(bool force) = 0;
    virtual void askAboutFront() = 0;
    // The services to offer, in their fixed order; worked out on every call.
    virtual std::vector<ShownAgent> shown() const = 0;
    // Brings the service's last chat back, or opens the service.
    virtual void resume(const std::string& agentId) = 0;
    // A new chat with `prompt` filled in; an empty prompt opens the start page.
    virtual void ask(const std::string& agentId, const std::string& prompt) = 0;
    // A drop on a service's chip: true (taken) for any non-empty list, answered at once; the
    // items are handed over afterwards.
    virtual bool dropped(const std::vector<DropItem>& items, const std::string& agentId) = 0;
};

class Explainer {
public:
    virtual ~Explainer() = default;
    virtual void start() = 0;
    // Explains the picture at `path` in a card near `near` (the pointer, in points).
    virtual void explain(const std::string& path, geo::Point near) = 0;
};

class ClaudeAPI {
public:
    virtual ~ClaudeAPI() = default;
    virtual void keyPrompt() = 0;
};

} // namespace services
