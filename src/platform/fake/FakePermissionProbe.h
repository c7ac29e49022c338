/*
 * Getters return the public fields as they stand, so a test changes an answer by assigning a
 * field. A look makes the probe ready and runs its callback before returning, or, with holdLooks
 * set, parks the callback until finishLooks() releases it. Requests go through note(), which
 * records the name and then runs onRequest, so a request's own callback already sees whatever that
 * hook changed.
 */
#pragma once
// A desktop in memory: tests set the answers, looks finish at once (or wait for finishLooks()),
// and every request is recorded in order ("accessibility", "mic", "apps com.spotify.client", …).
// A request may change the answers the next look reports through `onRequest`.
#include "platform/PermissionProbe.h"

#include <map>
#include <utility>

namespace platform {

class FakePermissionProbe final : public PermissionProbe {
public:
    bool readyValue = true;
    Status accessibilityValue = Status::notDetermined;
    bool screenValue = true;
    Status micValue = Status::notDetermined;
    Status speechValue = Status::notDetermined;
    std::vector<std::string> running;
    std::map<std::string, std::int32_t> automationCodes; // absent: not decided (1)
    bool folders = true;
    // Handed to requestAccessibility()'s callback only. accessibilityValue stays as it was unless
    // the test or onRequest changes it.
    bool trustedAfterRequest = false;

    bool holdLooks = false; // looks wait for finishLooks()
    int looks = 0;
    bool watching = false;
    std::vector<std::string> requests;
    std::function<void(const std::string&)> onRequest;

    bool ready() const override { return readyValue; }
    Status accessibility() const override { return accessibilityValue; }
    bool screenCapture() const override { return screenValue; }
    Status microphone() const override { return micValue; }
    Status speech() const override { return speechValue; }
    std::vector<std::string> runningApps() const override { return running; }
    std::int32_t automation(const std::string& bundleID) const override {
        auto it = automationCodes.find(bundleID);
        return it == automationCodes.end() ? 1 : it->second;
    }
    bool foldersReadable() const override { return folders; }

    void look(std::function<void()> done) override {
        // Held looks are counted too, but readyValue keeps its old value until finishLooks().
        ++looks;
        if (holdLooks) {
            waiting_.push_back(std::move(done));
            return;
        }
        readyValue = true;
        if (done) done();
    }
    void finishLooks() {
        readyValue = true;
        // Moved out before the loop, so a callback that starts another held look queues it for the
        // next finishLooks() instead of growing the vector being walked.
        auto waiting = std::move(waiting_);
        waiting_.clear();
        for (auto& done : waiting)
            if (done) done();
    }
    void watch(bool on) override { watching = on; }

    void requestAccessibility(std::function<void(bool)> done) override {
        note("accessibility");
        if (done) done(trustedAfterRequest);
    }
    void requestScreenCapture() override { note("screen"); }
    void requestMicrophone(std::function<void()> done) override {
        note("mic");
        if (done) done();
    }
    void requestSpeech(std::function<void()> done) override {
        note("speech");
        if (done) done();
    }
    void requestAutomation(std::vector<std::string> bundleIDs, std::function<void()> done) override {
        // One entry for each id: "a" and "b" give "apps a" and "apps b", then a single done. An
        // empty list records nothing and still calls done.
        for (const std::string& id : bundleIDs)
            note("apps " + id);
        if (done) done();
    }
    void listFolders(std::function<void()> done) override {
        note("folders");
        if (done) done();
    }

private:
    void note(const std::string& what) {
        requests.push_back(what);
        if (onRequest) onRequest(what);
    }
    std::vector<std::function<void()>> waiting_;
};

} // namespace platform
