/*
 * Works out what the capture sheet shows and carries out what its buttons ask. The rules sit in
 * compute, which sees nothing but its inputs; refresh gathers those from the hub, the store and
 * the decoder and swaps the result in only if it differs. The button ids written by compute are
 * the ones press compares with, so both must change together. The actions work on ids held since
 * the last refresh, so press and dragThumb look the items up in the store again, in case they have
 * gone.
 */
#include "island/SheetModel.h"

#include "base/Text.h"
#include "island/Hub.h"
#include "island/ItemDrag.h"
#include "island/services/Neighbours.h"
#include "shell/Clipboard.h"
#include "shell/Store.h"

#include <QMenu>
#include <QQuickItem>
#include <QTimeZone>
#include <QVariantMap>

namespace {

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

std::string oneLine(std::string s) {
    for (char& c : s)
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    return s;
}

std::string systemZone() {
    return QString::fromUtf8(QTimeZone::systemTimeZoneId()).toStdString();
}

} // namespace

SheetModel::Values SheetModel::compute(const Inputs& in) {
    Values v;
    std::vector<CaptureItem> items;
    for (const std::string& id : in.sheet)
        if (auto it = in.item(id)) items.push_back(std::move(*it));

    for (const CaptureItem& it : items) {
        v.ids.push_back(it.id);
        if (it.isImage()) v.images.push_back(it.id);
        // The first image or PDF in sheet order is the one to be read; later ones don't replace
        // it.
        if (!v.readable && (it.isImage() || it.isPDF())) v.readable = it.id;
    }
    // The limit applies to the thumbs alone: five images give three thumbs, but all five are
    // joined by "Make one PDF" and filed under a desk.
    for (std::size_t i = 0; i < items.size() && i < thumbLimit; ++i) {
        const CaptureItem& it = items[i];
        // Only a text item carries text, and just a prefix of it, so a long one isn't handed whole
        // to the view.
        v.thumbs.push_back({it.id, it.symbol(),
                            it.kind == CaptureItem::Kind::text
                                ? base::text::graphemePrefix(it.text.value_or(""), 400)
                                : std::string(),
                            it.path.value_or(""), it.isImage(), it.kind == CaptureItem::Kind::text});
    }
    // One is the only special case, so an empty sheet reads "0 things kept in your tray".
    v.heading = items.size() == 1 ? std::string("Kept in your tray")
                                  : std::to_string(items.size()) + " things kept in your tray";

    std::optional<services::Answer> answer;
    const auto text = std::find_if(items.begin(), items.end(),
                                   [](const CaptureItem& it) { return it.kind == CaptureItem::Kind::text; });
    // Only the first text item is decoded; further ones have no effect on the detail line or the
    // copy button.
    if (text != items.end() && in.decode) answer = in.decode(text->text.value_or(""));

    // The order of the branches is the priority: recognised text, then a reading in progress, then
    // the decoder's answer, and the first item's title as the fallback.
    if (in.lensText) {
        v.detail = Detail::lens;
        v.detailText = *in.lensText;
    } else if (in.lensBusy) {
        v.detail = Detail::reading;
        v.detailText = "Reading…";
    } else if (answer) {
        v.detail = Detail::answer;
        v.detailText = answer->title + " · " + answer->detail;
    } else {
        v.detail = Detail::title;
        v.detailText = items.empty() ? std::string() : oneLine(items.front().title);
    }

    // Gone once there is recognised text, but still offered while a reading is in progress.
    if (v.readable && !in.lensText) v.buttons.push_back({"read", "Read text", "text.viewfinder", false});
    if (v.images.size() >= 2) v.buttons.push_back({"pdf", "Make one PDF", "doc.richtext", false});
    // Depends on the answer and not on the detail shown, so the answer can still be copied while
    // recognised text stands in the detail line.
    if (answer && answer->copy) {
        v.copy = answer->copy;
        v.buttons.push_back({"copy", answer->kind == "link" ? "Copy clean link" : "Copy answer", "", false});
    }
    v.buttons.push_back({"done", "Done", "", true});
    return v;
}

std::vector<MenuRow> SheetModel::fileUnderMenu(const std::vector<Workspace>& desks) {
    std::vector<MenuRow> rows;
    rows.reserve(desks.size());
    for (const Workspace& desk : desks)
        rows.push_back(MenuRow::entry(desk.id, desk.name));
    // The placeholder is disabled, so it can't be chosen and its empty id is never reported.
    if (rows.empty()) rows.push_back(MenuRow::entry("", noDesks, false));
    return rows;
}

SheetModel::SheetModel(QObject* parent) : StoreViewModel(parent), zone_(systemZone) {}

// An empty zone function is replaced here because refresh calls zone_ without a check, and calling
// an empty std::function throws.
SheetModel::SheetModel(Hub& hub, Store& store, std::function<std::string()> zone, QObject* parent)
    : StoreViewModel(parent), zone_(zone ? std::move(zone) : std::function<std::string()>(systemZone)) {
    bind(hub, store);
}

SheetModel::~SheetModel() {
    // The menu has no parent, so one still open would outlive the model without this.
    if (menu_) menu_->deleteLater();
}

void SheetModel::watch(Hub& hub) {
    // The tick is among the signals because the decoder is given the current moment, so its answer
    // can change while the sheet stays the same.
    for (auto signal : {&Hub::sheetChanged, &Hub::lensTextChanged, &Hub::lensBusyChanged, &Hub::tickChanged})
        connect(&hub, signal, this, &SheetModel::refresh);
}

void SheetModel::refresh() {
    // Until there is a hub and complete_ is set, the values stay as they are.
    if (!hub_ || !complete_) return;
    Store& store = this->store();
    const Hub& hub = *hub_;
    // Taking the hub's tick and not the system clock keeps the answer in step with tickChanged.
    const base::WallTime now = hub.tick();
    const std::string zone = zone_();
    const services::DecodeWatch& decoder = hub.neighbours().decodeWatch;
    // The inputs hold the sheet and the recognised text by reference, so they must not be kept
    // beyond this call; the values returned own their strings.
    Values next = compute(Inputs{hub.sheet(), [&store](const std::string& id) { return store.item(id); },
                                 hub.lensText(), hub.lensBusy(),
                                 [&](const std::string& text) { return decoder.decode(text, now, zone); }});
    if (next == v_) return;
    v_ = std::move(next);
    emit changed();
}

QVariantList SheetModel::thumbsValue() const {
    QVariantList out;
    for (const Thumb& t : v_.thumbs)
        out.push_back(QVariantMap{{"id", qs(t.id)},
                                  {"symbol", qs(t.symbol)},
                                  {"text", qs(t.text)},
                                  {"path", qs(t.path)},
                                  {"image", t.image},
                                  {"textual", t.textual}});
    return out;
}

QVariantList SheetModel::buttonsValue() const {
    QVariantList out;
    for (const Button& b : v_.buttons)
        out.push_back(QVariantMap{
            {"id", qs(b.id)}, {"text", qs(b.text)}, {"symbol", qs(b.symbol)}, {"primary", b.primary}});
    return out;
}

void SheetModel::press(const QString& button) {
    if (!hub_) return;
    Hub& hub = *hub_;
    const services::Neighbours& n = hub.neighbours();
    const std::string id = button.toStdString();
    // The id is tested together with the value its action needs, so a press that arrives after a
    // refresh has dropped that value does nothing, like an unknown id.
    if (id == "read" && v_.readable) {
        if (const auto it = store().item(*v_.readable)) n.lens.read(*it);
    } else if (id == "pdf" && v_.images.size() >= 2) {
        std::vector<CaptureItem> images;
        for (const std::string& image : v_.images)
            if (auto it = store().item(image)) images.push_back(std::move(*it));
        n.lens.makePDF(images);
    } else if (id == "copy" && v_.copy) {
        Clipboard::copy(*v_.copy);
        hub.say("Copied");
    } else if (id == "done") {
        hub.setSheet({});
        // Recognised text outranks everything else in compute, so if left in place it would become
        // the detail of the next sheet.
        hub.setLensText(std::nullopt);
    }
}

void SheetModel::copyText(const QString& text) {
    if (!hub_) return;
    Clipboard::copy(text.toStdString());
    hub_->say("Text copied");
}

void SheetModel::dragThumb(const QString& id) {
    if (!hub_) return;
    if (const auto it = store().item(id.toStdString()))
        itemdrag::start(this, hub_->neighbours().capture.provider(*it));
}

void SheetModel::showFileUnder(QQuickItem* button) {
    // Closes the earlier menu while menu_ still points to it, so a second press doesn't leave two
    // open.
    if (menu_) menu_->close();
    QPointer<SheetModel> self = this;
    const auto choose = [self](const std::string& desk) {
        // The choice is delivered after the menu has closed, by which time the model may be gone.
        if (self) self->fileUnder(desk);
    };
    std::optional<QPoint> at;
    if (button != nullptr) at = button->mapToGlobal(QPointF(0, button->height())).toPoint();
    menu_ = PopupMenu::show(fileUnderMenu(store().workspaces()), choose, at);
}

QMenu* SheetModel::menu() const {
    return menu_.data();
}

void SheetModel::fileUnder(const std::string& deskId) {
    if (!hub_) return;
    // The desk is looked up afresh, since it may have been removed while the menu was open; then
    // nothing is filed and nothing is said.
    const auto desk = store().workspace(deskId);
    if (!desk) return;
    for (const std::string& id : v_.ids)
        store().file(id, desk->id);
    hub_->say("Filed under " + desk->name, "It reopens when you resume that desk.");
}
