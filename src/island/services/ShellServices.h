#pragma once
// The shell's own services that start-up and the engine reach before they exist in full: the
// store, the update checker, the move into the applications folder and the permissions
// walkthrough. Kept behind one seam so tests never touch the real store file.
namespace services {

class Shell {
public:
    virtual ~Shell() = default;
    // Creates the store and reads its file before anything else starts.
    virtual void startStore() = 0;
    virtual void startUpdates() = 0;
    // A check the user asked for: it also says when there is nothing new or it failed.
    virtual void checkForUpdates() {}
    // The app runs from somewhere it should be moved out of.
    virtual bool needsMove() const = 0;
    virtual void offerMove() = 0;
    // Opens the permissions walkthrough unless it is done or nothing is missing.
    virtual void showSetupIfNeeded() = 0;
    // Opens the permissions walkthrough whatever the permissions are.
    virtual void showSetup() {}
};

} // namespace services
