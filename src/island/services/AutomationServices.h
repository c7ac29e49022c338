#pragma once
// What the island and the shell use of app automation: the front app and its quick actions, key
// chords, desks and the recipe runner. The automation subsystem implements these; until it does,
// the stand-ins answer.
#include "island/IslandRecords.h"

#include <QImage>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct Recipe;
struct Workspace;

namespace services {

// One quick action of the front app.
struct ContextAction {
    std::string id;
    std::string label;
    std::string symbol;
    bool primary = false;
    Action run;
};

class Context {
public:
    virtual ~Context() = default;
    // Follows the front app from the first call on; later calls do nothing.
    virtual void start() = 0;
    virtual std::string appName() const = 0;
    // The front app's bundle-style identifier ("org.mozilla.firefox"); "" when unknown.
    virtual std::string bundleID() const = 0;
    // The front app's icon, when it has one.
    virtual std::optional<QImage> icon() const = 0;
    virtual bool trusted() const = 0;
    virtual void refreshTrust() = 0;
    // At most six, for the current front app; a pure read.
    virtual std::vector<ContextAction> actions() const = 0;
};

class Keys {
public:
    virtual ~Keys() = default;
    virtual void askForAccess() = 0;
    // A chord such as "cmd+shift+a".
    virtual void press(const std::string& chord) = 0;
    // Posts the chord to the front app without asking for access or reporting anything.
    virtual void send(const std::string& chord) = 0;
};

// The front tab of a browser: its address and title.
struct BrowserTab {
    std::string url;
    std::string title;
};

class Browsers {
public:
    virtual ~Browsers() = default;
    virtual bool isBrowser(const std::string& bundleID) const = 0;
    // Reads the front tab of that browser off the main thread; `done` runs on the main thread,
    // with nothing when the page cannot be read.
    virtual void frontTab(const std::string& bundleID, std::function<void(std::optional<BrowserTab>)> done) = 0;
};

class Desks {
public:
    virtual ~Desks() = default;
    virtual void freezePrompt() = 0;
    virtual void renamePrompt(const Workspace& desk) = 0;
    // `hideOthers` absent: the settings decide.
    virtual void restore(const Workspace& desk, std::optional<bool> hideOthers, bool quiet) = 0;
    // Snapshots what is open now into `into` (same id, saved under `name`) and reports in an alert.
    virtual void freeze(const std::string& name, const Workspace& into) = 0;
};

class RecipeRunner {
public:
    virtual ~RecipeRunner() = default;
    virtual void run(const Recipe& recipe) = 0;
    virtual std::string describe(const Recipe& recipe) const = 0;
};

} // namespace services
