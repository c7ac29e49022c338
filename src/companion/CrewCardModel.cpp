/*
 * Builds the crew card from the client's boards and the clock. The client's watch callback and the
 * hub's tick both call refresh(), which ranks the first board's members into tiles, stores them as
 * plain values and emits only if they differ from the last. Texts, colours and maps for the view
 * are derived from those stored values when it asks. The watch holds a pointer to this object, so
 * it has to end in the destructor.
 */
#include "companion/CrewCardModel.h"

#include "base/Text.h"
#include "companion/VisitRules.h"
#include "island/Hub.h"
#include "island/services/CompanionServices.h"
#include "shell/Fmt.h"
#include "shell/style/Look.h"

#include <QVariantMap>
#include <algorithm>

namespace companion {

namespace {

QString qs(const std::string& s) {
    return base::text::toQString(s);
}

QColor withOpacity(const Color& c, double opacity) {
    // Scales the colour's own alpha instead of replacing it: alpha 0.5 with opacity 0.12 gives
    // 0.06.
    return QColor::fromRgbF(float(c.r), float(c.g), float(c.b), float(c.a * opacity));
}

} // namespace

std::vector<CrewCardModel::Tile> CrewCardModel::tilesFor(const services::CrewBoard& board,
                                                         const std::string& myID,
                                                         const std::string& todayKey) {
    std::vector<Tile> all;
    all.reserve(board.members.size());
    for (const auto& m : board.members)
        all.push_back({m, 0, false, m.todayNow(todayKey)});
    std::stable_sort(all.begin(), all.end(),
                     [](const Tile& a, const Tile& b) { return a.minutes > b.minutes; });
    // The cut comes after sorting and before the user is looked up, so a user in sixth place has
    // no tile and no row is marked as theirs.
    if (all.size() > tileCount) all.resize(tileCount);
    const std::string me = myID.substr(0, 8);
    for (std::size_t i = 0; i < all.size(); ++i) {
        // Ranks are places, not shared scores: two members with 50 minutes each still get 1 and 2,
        // and only the first wears the leader's badge.
        all[i].rank = int(i) + 1;
        all[i].isMe = all[i].member.id == me;
    }
    return all;
}

std::string CrewCardModel::badge(int rank) {
    if (rank == 1) return "\U0001F451";
    if (rank == 2 || rank == 3) return std::to_string(rank);
    return {};
}

std::string CrewCardModel::tooltip(const services::CrewMember& m) {
    // Whole hours, rounded down: 119 minutes read as 1h.
    return VisitRules::oneLine(m.name) + " & " + VisitRules::oneLine(m.buddy) + " · " +
           std::to_string(m.week / 60) + "h this week · " + std::to_string(m.streak) + "-day streak";
}

CrewCardModel::CrewCardModel(services::Crew& crew, Hub& hub, base::Clock& clock, std::string zone,
                             QObject* parent)
    : QObject(parent), crew_(crew), hub_(hub), clock_(clock), zone_(std::move(zone)) {
    unwatch_ = crew_.watch([this] { refresh(); });
    connect(&hub_, &Hub::tickChanged, this, &CrewCardModel::refresh);
    refresh();
}

CrewCardModel::~CrewCardModel() {
    if (unwatch_) unwatch_();
}

void CrewCardModel::refresh() {
    // A copy held for the whole refresh, so the reference to its first board below stays valid.
    // With no boards the default values remain, which hide the card and clear the old crew's texts
    // and tiles.
    const std::vector<services::CrewBoard> boards = crew_.boards();
    Values next;
    if (!boards.empty()) {
        // Only the first crew shows; the others are a menu away.
        const services::CrewBoard& board = boards.front();
        next.shown = true;
        next.title = VisitRules::oneLine(board.title);
        next.code = board.code;
        next.tiles = tilesFor(board, crew_.myID(), services::crewDayKey(clock_.now(), zone_));
    }
    if (next == v_) return;
    v_ = std::move(next);
    emit changed();
}

QString CrewCardModel::title() const {
    return qs(v_.title);
}

QString CrewCardModel::code() const {
    return qs(v_.code);
}

QString CrewCardModel::header() const {
    return v_.shown ? qs("today · " + v_.code) : QString();
}

QVariantList CrewCardModel::tiles() const {
    QVariantList out;
    for (const Tile& t : v_.tiles) {
        // The fallback is resolved once, so the face and the tint taken from it always match.
        const Avatar face = Avatars::orTulo(t.member.face());
        const Color tint = Avatars::tint(face);
        QVariantMap m;
        m[QStringLiteral("id")] = qs(t.member.id);
        m[QStringLiteral("name")] = t.isMe ? QStringLiteral("You") : qs(VisitRules::oneLine(t.member.name));
        // The span is formatted from seconds, the tiles count minutes.
        m[QStringLiteral("time")] = qs(Fmt::span(double(t.minutes) * 60));
        m[QStringLiteral("avatar")] = qs(Avatars::id(face));
        m[QStringLiteral("badge")] = qs(badge(t.rank));
        m[QStringLiteral("rank")] = t.rank;
        m[QStringLiteral("isMe")] = t.isMe;
        m[QStringLiteral("tint")] = withOpacity(tint, 1);
        m[QStringLiteral("timeColor")] = t.isMe ? withOpacity(tint, 1) : withOpacity(Look::dim(), 1);
        m[QStringLiteral("fill")] = t.isMe ? withOpacity(tint, 0.12) : withOpacity(Look::card(), 1);
        m[QStringLiteral("tooltip")] = qs(tooltip(t.member));
        out.push_back(m);
    }
    return out;
}

void CrewCardModel::invite() {
    // Without a shown crew there is no code to copy.
    if (!v_.shown) return;
    crew_.copyInvite(v_.code);
    hub_.say("Invite copied", "", "person.badge.plus");
}

} // namespace companion
