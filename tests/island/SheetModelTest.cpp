// The capture sheet's model: what it derives from the hub's sheet ids (a table over the rules,
// the decoder answering from a table), and its buttons and "File under…" on a hub on fakes and
// a store in a scratch folder.
#include "island/SheetModel.h"

#include "island/HubFixture.h"
#include "platform/fake/FakePasteboard.h"
#include "shell/Clipboard.h"
#include "shell/Store.h"
#include "support/TestEnv.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <map>

using testing_support::HubFixture;

namespace {

// The one string argument lands in the member that fits the kind: text, path or link. The title is
// built from the id, so "img1" becomes "Title img1", and the cases below rely on that wording.
CaptureItem kept(std::string id, CaptureItem::Kind kind, std::string pathOrText = "") {
    CaptureItem it;
    it.id = id;
    it.kind = kind;
    it.title = "Title " + id;
    if (kind == CaptureItem::Kind::text) it.text = pathOrText;
    if (kind == CaptureItem::Kind::file || kind == CaptureItem::Kind::image) it.path = pathOrText;
    if (kind == CaptureItem::Kind::link) it.link = pathOrText;
    return it;
}

// Takes the visible wording, not the ids that press() is given, and keeps the order. Comparing the
// result with a list therefore checks which buttons there are, what they say and how they are
// arranged.
std::vector<std::string> buttonIds(const SheetModel::Values& v) {
    std::vector<std::string> out;
    for (const auto& b : v.buttons)
        out.push_back(b.text);
    return out;
}

TEST(SheetRules, WhatTheSheetDerives) {
    // "img3" is kept as a plain file and its extension is in capitals, yet the second case expects
    // it among the images, while "pdf" is a file that must stay out of them.
    const std::map<std::string, CaptureItem> store{
        {"img1", kept("img1", CaptureItem::Kind::image, "/p/1.png")},
        {"img2", kept("img2", CaptureItem::Kind::image, "/p/2.jpg")},
        {"img3", kept("img3", CaptureItem::Kind::file, "/p/3.HEIC")},
        {"pdf", kept("pdf", CaptureItem::Kind::file, "/p/doc.pdf")},
        {"sum", kept("sum", CaptureItem::Kind::text, "2+2")},
        {"url", kept("url", CaptureItem::Kind::text, "https://x.com/?utm_source=a")},
        {"plain", kept("plain", CaptureItem::Kind::text, "just words")},
        {"page", kept("page", CaptureItem::Kind::link, "https://x.com")},
    };
    // The second and third members form the detail line, as in "4 · 2+2". The last one is what can
    // be copied; where it is empty, as for "just words", no copy button is expected.
    const std::map<std::string, services::Answer> answers{
        {"2+2", {"math", "4", "2+2", "4"}},
        {"https://x.com/?utm_source=a", {"link", "Clean link", "1 tracker removed", "https://x.com/"}},
        {"just words", {"text", "2 words", "10 characters", std::nullopt}},
    };
    struct Case {
        std::string name;
        std::vector<std::string> sheet;
        std::optional<std::string> lensText;
        bool busy = false;
        std::string heading;
        SheetModel::Detail detail;
        std::string detailText;
        std::vector<std::string> buttons;
        std::vector<std::string> thumbs;
        std::vector<std::string> images;
    };
    // Thumbs stop at the first three items found, whatever their kind, while images run through
    // the whole sheet: with img1, img2, pdf and img3, the PDF takes the third thumb and img3 still
    // counts as an image. Read text wins over the reading notice, since the row that has both
    // expects the text. The heading counts the items found, not the ids given, so one gone id
    // beside img1 still reads as a single item.
    const std::vector<Case> cases{
        {"one image",
         {"img1"},
         {},
         false,
         "Kept in your tray",
         SheetModel::Detail::title,
         "Title img1",
         {"Read text", "Done"},
         {"img1"},
         {"img1"}},
        {"three images and a PDF",
         {"img1", "img2", "pdf", "img3"},
         {},
         false,
         "4 things kept in your tray",
         SheetModel::Detail::title,
         "Title img1",
         {"Read text", "Make one PDF", "Done"},
         {"img1", "img2", "pdf"},
         {"img1", "img2", "img3"}},
        {"a sum",
         {"sum"},
         {},
         false,
         "Kept in your tray",
         SheetModel::Detail::answer,
         "4 · 2+2",
         {"Copy answer", "Done"},
         {"sum"},
         {}},
        {"a link answer",
         {"page", "url"},
         {},
         false,
         "2 things kept in your tray",
         SheetModel::Detail::answer,
         "Clean link · 1 tracker removed",
         {"Copy clean link", "Done"},
         {"page", "url"},
         {}},
        {"an answer with nothing to copy",
         {"plain"},
         {},
         false,
         "Kept in your tray",
         SheetModel::Detail::answer,
         "2 words · 10 characters",
         {"Done"},
         {"plain"},
         {}},
        {"reading keeps Read text",
         {"pdf"},
         {},
         true,
         "Kept in your tray",
         SheetModel::Detail::reading,
         "Reading…",
         {"Read text", "Done"},
         {"pdf"},
         {}},
        {"read text replaces it",
         {"pdf"},
         "Hello there",
         true,
         "Kept in your tray",
         SheetModel::Detail::lens,
         "Hello there",
         {"Done"},
         {"pdf"},
         {}},
        {"ids gone from the store",
         {"x", "y"},
         {},
         false,
         "0 things kept in your tray",
         SheetModel::Detail::title,
         "",
         {"Done"},
         {},
         {}},
        {"a gone id among found ones",
         {"gone", "img1"},
         {},
         false,
         "Kept in your tray",
         SheetModel::Detail::title,
         "Title img1",
         {"Read text", "Done"},
         {"img1"},
         {"img1"}},
    };
    for (const Case& c : cases) {
        // Both lookups are passed in as functions, so the rules run here without a hub, a store or
        // a real decoder. An unknown id or text gives an empty optional.
        const auto v = SheetModel::compute(
            {c.sheet,
             [&](const std::string& id) {
                 const auto it = store.find(id);
                 // The found branch has to be spelled as an optional: nullopt and a bare
                 // CaptureItem have no common type for the conditional to take.
                 return it == store.end() ? std::nullopt : std::optional<CaptureItem>(it->second);
             },
             c.lensText, c.busy,
             [&](const std::string& text) {
                 const auto it = answers.find(text);
                 return it == answers.end() ? std::nullopt : std::optional<services::Answer>(it->second);
             }});
        EXPECT_EQ(v.heading, c.heading) << c.name;
        EXPECT_EQ(v.detail, c.detail) << c.name;
        EXPECT_EQ(v.detailText, c.detailText) << c.name;
        EXPECT_EQ(buttonIds(v), c.buttons) << c.name;
        // Only the ids of the thumbs are compared, so they are gathered into a plain list first.
        std::vector<std::string> thumbs;
        for (const auto& t : v.thumbs)
            thumbs.push_back(t.id);
        EXPECT_EQ(thumbs, c.thumbs) << c.name;
        EXPECT_EQ(v.images, c.images) << c.name;
    }
}

TEST(SheetRules, FileUnderWithoutDesksOffersOnlyTheInertEntry) {
    const auto rows = SheetModel::fileUnderMenu({});
    // The size is asserted, not merely expected, because the next lines index the first row.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].text, "Freeze a desk first (Desks tab)");
    EXPECT_FALSE(rows[0].enabled);
}

class SheetModelTest : public HubFixture {
protected:
    // Members are destroyed in reverse order, so the model goes before the store it was given, and
    // the scratch folder goes last, after the store that keeps its data there.
    testing_support::ScratchDir scratch;
    std::unique_ptr<Store> store;
    platform::FakePasteboard board;
    std::unique_ptr<SheetModel> model;

    void SetUp() override {
        // Has to come first, because the lines below use the base fixture's hub() and clock.
        HubFixture::SetUp();
        Clipboard::usePasteboard(&board);
        store = std::make_unique<Store>(scratch.path() + "/data", clock);
        model = std::make_unique<SheetModel>(hub(), *store, [] { return std::string("Europe/Paris"); });
    }
    // Clipboard is reached through a static call and knows the board by its address. The board
    // dies with this fixture, so the pointer is taken back before that.
    void TearDown() override { Clipboard::usePasteboard(nullptr); }
};

TEST_F(SheetModelTest, FilingAllItemsUnderADeskPostsOneAlert) {
    Workspace desk;
    desk.id = "D1";
    desk.name = "R&D";
    store->upsert(desk);
    store->add({kept("a", CaptureItem::Kind::text, "a"), kept("b", CaptureItem::Kind::text, "b"),
                kept("c", CaptureItem::Kind::text, "c")});
    hub().setSheet({"a", "b", "c"});
    model->showFileUnder(nullptr);
    ASSERT_NE(model->menu(), nullptr);
    EXPECT_TRUE(model->menu()->isWindow());
    ASSERT_EQ(model->menu()->actions().size(), 1);
    // Qt derives iconText() from the action's text with the mnemonic marks removed. A raw "R&D"
    // would come out as "RD", so this holds only if the ampersand was doubled for the menu.
    EXPECT_EQ(model->menu()->actions()[0]->iconText(), "R&D");
    model->menu()->actions()[0]->trigger();
    // Lets whatever the trigger posted to the event loop run before the store and the alert are
    // read.
    QCoreApplication::processEvents();
    for (const char* id : {"a", "b", "c"})
        EXPECT_EQ(store->item(id)->workspaceID, std::optional<std::string>("D1")) << id;
    EXPECT_EQ(shownTitle(), "Filed under R&D");
    EXPECT_EQ(hub().alert()->detail, "It reopens when you resume that desk.");
    // One alert is showing and none waits behind it, so the three filings were reported together.
    EXPECT_EQ(hub().queued(), 0u) << "one alert for the three";
}

TEST_F(SheetModelTest, ButtonsReachTheirServicesAndDoneClosesTheSheet) {
    fakes.decodeWatch.answers["2+2"] = {"math", "4", "2+2", "4"};
    store->add({kept("sum", CaptureItem::Kind::text, "2+2"), kept("i1", CaptureItem::Kind::image, "/p/1.png"),
                kept("i2", CaptureItem::Kind::image, "/p/2.png")});
    hub().setSheet({"sum", "i1", "i2"});
    // The three kinds of button come together here: the images bring the first two, the sum brings
    // "Copy answer", and "Done" closes the row.
    EXPECT_EQ(buttonIds(model->values()),
              (std::vector<std::string>{"Read text", "Make one PDF", "Copy answer", "Done"}));
    model->press("read");
    model->press("pdf");
    EXPECT_EQ(fakes.log.calls, (std::vector<std::string>{"lens.read", "lens.makePDF"}));
    model->press("copy");
    // The clipboard holds the answer "4", not the item's own text "2+2".
    EXPECT_EQ(board.text(), std::optional<std::string>("4"));
    EXPECT_EQ(shownTitle(), "Copied");
    // Takes "Copied" away, so that the title read next belongs to the second copy and not to the
    // first.
    hub().dismissAlert();
    model->copyText("recognised words");
    EXPECT_EQ(board.text(), std::optional<std::string>("recognised words"));
    EXPECT_EQ(shownTitle(), "Text copied");
    // Gives "done" something to clear; without this the check for empty lens text would say
    // nothing about the button.
    hub().setLensText("words");
    model->press("done");
    EXPECT_TRUE(hub().sheet().empty());
    EXPECT_EQ(hub().lensText(), std::nullopt);
}

} // namespace
