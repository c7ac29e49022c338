/*
 * Wires a real Store, Clips, Capture and DecodeWatch to fakes whose answers a test sets as plain
 * fields. A test prepares what the browser or the reader will say, starts a capture or a copy,
 * then has the reader answer by hand, so it can look at the state between request and answer.
 * Outcomes show in the store, the hub's alert and the opened and kept lists. The watcher is built
 * on the clip history, so the history has to exist before makeWatch runs.
 */
#pragma once
// Clipboard history, the copy watcher and capture as the app wires them, on a hub of fakes, a
// fake clipboard, a clipboard reader the test answers, a store in a scratch folder and virtual
// time.
#include "capture/Capture.h"
#include "capture/Clips.h"
#include "capture/DecodeWatch.h"
#include "island/HubFixture.h"
#include "platform/fake/FakeClipboardReader.h"
#include "platform/fake/FakePasteboard.h"
#include "shell/Clipboard.h"
#include "shell/Store.h"
#include "support/TestEnv.h"

#include <fstream>
#include <memory>

namespace testing_support {

struct FakeBrowsers final : services::Browsers {
    std::string browserID;                   // the one bundle id that counts as a browser
    std::optional<services::BrowserTab> tab; // what frontTab answers
    // While browserID is empty no app counts as a browser, not even one with an empty id, so a
    // test takes the clipboard road unless it sets this.
    bool isBrowser(const std::string& id) const override { return !browserID.empty() && id == browserID; }
    // Answers before returning and ignores the id, so a page capture is over by the time
    // captureNow returns.
    void frontTab(const std::string&,
                  std::function<void(std::optional<services::BrowserTab>)> done) override {
        done(tab);
    }
};

class CaptureFixture : public HubFixture {
protected:
    ScratchDir scratch;
    platform::FakePasteboard board;
    platform::FakeClipboardReader reader;
    FakeBrowsers browsers;
    std::unique_ptr<Store> storePtr;
    std::unique_ptr<Clips> clipsPtr;
    std::unique_ptr<Capture> capturePtr;
    std::unique_ptr<DecodeWatch> watchPtr;
    // Each entry starts with "url ", "file " or "reveal ", which tells the three callbacks apart
    // and keeps their order.
    std::vector<std::string> opened;
    std::vector<std::pair<std::string, std::string>> kept; // text, source

    void SetUp() override {
        HubFixture::SetUp();
        // This setting is static and outlives the test, while board does not, so TearDown sets it
        // back to null.
        Clipboard::usePasteboard(&board);
        storePtr = std::make_unique<Store>(scratch.path() + "/data", clock);
        clipsPtr = std::make_unique<Clips>(Clips::Deps{clock, haptics, fakes.keys, fakes.context,
                                                       fakes.intuition, hub(), scratch.path() + "/clips"});
        // The store is reached through a lambda that looks at storePtr on each call, not through a
        // fixed reference.
        capturePtr = std::make_unique<Capture>(
            Capture::Deps{hub(),
                          [this]() -> Store& { return *storePtr; },
                          fakes.context,
                          browsers,
                          reader,
                          sounds,
                          clock,
                          [this](const std::string& url) { opened.push_back("url " + url); },
                          [this](const std::string& path) { opened.push_back("file " + path); },
                          {},
                          [this](const std::string& path) { opened.push_back("reveal " + path); }});
        makeWatch();
    }
    void TearDown() override {
        // kept is declared after watchPtr and so is destroyed before it; ending the watcher here
        // means its callback cannot write to a dead list.
        watchPtr.reset();
        Clipboard::usePasteboard(nullptr);
    }
    void makeWatch() {
        // Without this reset the new watcher would be built while the old one still lived, since
        // assignment drops the old one last.
        watchPtr.reset();
        watchPtr = std::make_unique<DecodeWatch>(DecodeWatch::Deps{
            clock,
            board,
            reader,
            *clipsPtr,
            fakes.context,
            fakes.intuition,
            hub(),
            [this](const std::string& text, const std::string& source) { kept.emplace_back(text, source); },
            [this](const std::string& url) { opened.push_back("url " + url); },
            [] { return std::string("UTC"); },
            {}});
    }
    Clips& clips() { return *clipsPtr; }
    Capture& capture() { return *capturePtr; }
    DecodeWatch& watch() { return *watchPtr; }
    Store& store() { return *storePtr; }

    // Another app copies: the clipboard changes and the reader will answer with `contents`.
    void copyElsewhere(platform::ClipboardSnapshot contents) {
        contents.ok = true;
        // The reader is loaded before the board changes, so a read caused by the copy finds these
        // contents and not the placeholder "x".
        reader.contents = std::move(contents);
        board.simulateCopy({{"text/plain", "x"}});
    }
    static platform::ClipboardSnapshot text(std::string t) {
        platform::ClipboardSnapshot s;
        s.ok = true;
        s.types = {"UTF8_STRING"};
        s.text = std::move(t);
        return s;
    }
    // Lets the settle run out and answers the read it started.
    void settle() {
        // The order matters: answering before the clock moves would leave the new read pending.
        clock.advance(DecodeWatch::settle);
        reader.answerAll();
    }
    // Gives an empty list both for no alert and for an alert without buttons.
    std::vector<std::string> actionTitles() {
        std::vector<std::string> out;
        if (hub().alert())
            for (const auto& a : hub().alert()->actions)
                out.push_back(a.title);
        return out;
    }
    // A failed check here ends only this helper, and the calling test runs on.
    void pressAction(const std::string& title) {
        ASSERT_TRUE(hub().alert());
        const auto& actions = hub().alert()->actions;
        for (std::size_t i = 0; i < actions.size(); ++i)
            if (actions[i].title == title) {
                // Return at once afterwards: the action may replace the alert that actions refers
                // into.
                hub().runAlertAction(static_cast<int>(i));
                return;
            }
        FAIL() << "no button " << title;
    }
    std::string writeFile(const std::string& name, const std::string& bytes) {
        const std::string path = scratch.path() + "/" + name;
        // The temporary stream closes at the end of this statement, so the bytes are written
        // before the path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
};

} // namespace testing_support
