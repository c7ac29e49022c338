// The road of one copy with smart mode behind the copy watcher and clipboard history as the app
// wires them: an error is claimed once, the next within the cool-down goes on to the decoder,
// and a copied picture is offered for explanation with the file the history wrote.
#include "ai/Intuition.h"
#include "capture/CaptureFixture.h"
#include "shell/TuloConfig.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

namespace {

using testing_support::CaptureFixture;

// Rebuilds the history and the copy watcher of the base fixture around a smart mode object of its
// own. Both get that same object, so the cool-down used up by one copy is still in force at the
// next.
class IntuitionCopyTest : public CaptureFixture {
protected:
    std::unique_ptr<ai::Intuition> smart;

    void SetUp() override {
        CaptureFixture::SetUp();
        smart = std::make_unique<ai::Intuition>(ai::Intuition::Deps{clock,
                                                                    defaults,
                                                                    hub(),
                                                                    fakes.context,
                                                                    fakes.focus,
                                                                    fakes.agents,
                                                                    fakes.explainer,
                                                                    fakes.desks,
                                                                    fakes.recipes,
                                                                    fakes.onAir,
                                                                    [] { return std::vector<Workspace>{}; },
                                                                    {},
                                                                    {},
                                                                    "com.dorvent.tulo",
                                                                    [] { return std::string("UTC"); },
                                                                    [] {
                                                                        return geo::Point{10, 20};
                                                                    }});
        // Smart mode refuses everything while this setting is off, and an error copied then would
        // go straight to the decoder.
        hub().update([](TuloConfig& c) { c.intelligent = true; });
        // The watcher is built on *clipsPtr, so the old one goes before the history under it is
        // replaced.
        watchPtr.reset();
        clipsPtr = std::make_unique<Clips>(
            Clips::Deps{clock, haptics, fakes.keys, fakes.context, *smart, hub(), scratch.path() + "/clips"});
        // The two callbacks note kept texts and opened addresses in the fixture's lists, so a copy
        // leaves nothing outside the test.
        watchPtr = std::make_unique<DecodeWatch>(DecodeWatch::Deps{
            clock,
            board,
            reader,
            *clipsPtr,
            fakes.context,
            *smart,
            hub(),
            [this](const std::string& text, const std::string& source) { kept.emplace_back(text, source); },
            [this](const std::string& url) { opened.push_back("url " + url); },
            [] { return std::string("UTC"); },
            {}});
        // Starts last, once the history and smart mode it reports to are both in place.
        watch().start();
    }
    void copyText(const std::string& t) {
        // Settling before returning lets the tests look at the alert straight after the copy.
        copyElsewhere(text(t));
        settle();
    }
};

// A stack trace long enough (over 60 words) for the decoder's word count to answer it.
std::string trace() {
    std::string t = "Traceback (most recent call last):\n";
    // A round adds ten words parted by blanks, so the text has 5 + 12 × 10 + 4 = 129.
    for (int i = 0; i < 12; ++i)
        t += "  File \"/srv/app/module" + std::to_string(i) + ".py\", line " + std::to_string(10 + i) +
             ", in handler\n    result = compute(value, other)\n";
    return t + "ZeroDivisionError: division by zero";
}

} // namespace

TEST_F(IntuitionCopyTest, AnErrorIsClaimedOnceAndTheNextGoesToTheDecoder) {
    copyText(trace());
    ASSERT_EQ(shownTitle(), "That looks like an error");
    EXPECT_EQ(clips().clips().size(), 1u) << "recorded all the same";
    // The first alert has to go, or it could be taken for the answer to the second copy.
    hub().dismissAlert();
    // One minute is well inside the three minutes for which a further error is not claimed.
    clock.advance(60);

    // The extra newline makes this a different text from the first copy, while it still reads as
    // the same error.
    copyText(trace() + "\n");
    // Without an alert the title would be "(none)" and pass the next check, so its presence is
    // settled first.
    ASSERT_TRUE(hub().alert());
    EXPECT_NE(shownTitle(), "That looks like an error");
    EXPECT_NE(shownTitle().find("words"), std::string::npos) << shownTitle();
}

TEST_F(IntuitionCopyTest, ACopiedPictureIsOfferedWithTheFileTheHistoryWrote) {
    QImage img(8, 8, QImage::Format_RGB32);
    // A QImage made from a size has undefined pixels until it is filled.
    img.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    // QImage writes through the device, which must be open for writing before the save.
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    platform::ClipboardSnapshot pic;
    pic.ok = true;
    pic.image = png.toStdString();
    pic.imageType = "image/png";
    copyElsewhere(pic);
    settle();
    ASSERT_EQ(shownTitle(), "Screenshot copied");
    ASSERT_FALSE(clips().clips().empty());
    // The path is copied out so that it can still be compared after the action has run.
    const std::string written = *clips().clips().front().image;
    EXPECT_EQ(hub().alert()->image, written);
    // Action 0 is Explain, the one button of this offer.
    hub().runAlertAction(0);
    EXPECT_EQ(fakes.log.count("explainer.explain " + written), 1);
}
