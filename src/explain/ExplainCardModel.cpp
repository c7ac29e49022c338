/*
 * Mirrors an explanation object, reached only by property and method names, into values the card's
 * views can bind to. Change signals lead to refresh(), which takes a snapshot, has the layout
 * rules turn it into what is shown, rebuilds the buttons and emits one signal for everything. Most
 * getters answer from that snapshot, while the question, image and shot are read live. User
 * actions go the other way, as calls by name on the explanation.
 */
#include "explain/ExplainCardModel.h"

#include <QMetaMethod>
#include <QMetaProperty>
#include <QUrl>
#include <QVariantMap>

ExplainCardModel::ExplainCardModel(QObject* explanation, QObject* parent) : QObject(parent) {
    setExplanation(explanation);
}

void ExplainCardModel::setExplanation(QObject* explanation) {
    // Old connections go first, or the previous object would keep triggering refreshes.
    for (auto& c : watched_)
        disconnect(c);
    watched_.clear();
    source_ = explanation;
    if (explanation) {
        const QMetaObject* meta = explanation->metaObject();
        // The slot is looked up by its text, so renaming refresh() without changing this string
        // would break every connection made below.
        const QMetaMethod slot = metaObject()->method(metaObject()->indexOfSlot("refresh()"));
        std::vector<int> seen;
        // Starting at propertyOffset() covers the properties the object's own class declares and
        // skips inherited ones such as objectName.
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
            const QMetaProperty p = meta->property(i);
            if (!p.hasNotifySignal()) continue;
            const int index = p.notifySignalIndex();
            // Properties may share a notify signal. Connecting it once per property would run
            // refresh() several times for one emission.
            if (std::find(seen.begin(), seen.end(), index) != seen.end()) continue;
            seen.push_back(index);
            watched_.push_back(connect(explanation, p.notifySignal(), this, slot));
        }
    }
    // This also runs for null, so the views drop the former explanation's content.
    refresh();
}

// A missing property or a destroyed explanation gives an invalid QVariant, which the callers
// convert to false, an empty text or an empty list.
QVariant ExplainCardModel::read(const char* name) const {
    return source_ ? source_->property(name) : QVariant();
}

void ExplainCardModel::call(const char* method) {
    if (source_) QMetaObject::invokeMethod(source_, method);
}

ExplainLayout::State ExplainCardModel::state() const {
    ExplainLayout::State s;
    s.busy = read("busy").toBool();
    const QVariant onDevice = read("onDevice");
    // An invalid value would convert to false, so a missing property is made to mean on-device
    // explicitly.
    s.onDevice = onDevice.isValid() ? onDevice.toBool() : true;
    s.answer = read("answer").toString().toStdString();
    s.seen = read("seen").toString().toStdString();
    s.brainLabel = read("brainLabel").toString().toStdString();
    s.brainThinking = read("brainThinking").toString().toStdString();
    return s;
}

void ExplainCardModel::refresh() {
    state_ = state();
    shown_ = ExplainLayout::shown(state_);
    std::vector<ExplainLayout::Service> offered;
    std::vector<QVariantMap> maps;
    for (const QVariant& v : read("agents").toList()) {
        const QVariantMap m = v.toMap();
        offered.push_back({m.value(QStringLiteral("id")).toString().toStdString(),
                           m.value(QStringLiteral("name")).toString().toStdString()});
        maps.push_back(m);
    }
    buttons_.clear();
    const auto chosen = ExplainLayout::buttons(offered, state_.onDevice);
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        // Pairing by index relies on ExplainLayout::buttons keeping the order of `offered` and
        // dropping entries only from its end. The map keeps its other keys for the view.
        QVariantMap m = maps[i];
        m.insert(QStringLiteral("primary"), chosen[i].primary);
        buttons_.push_back(m);
    }
    // Emitted last, so that views reading back see state, layout and buttons from the same pass.
    emit changed();
}

QString ExplainCardModel::answer() const {
    return QString::fromStdString(state_.answer);
}

QString ExplainCardModel::question() const {
    return read("question").toString();
}

void ExplainCardModel::setQuestion(const QString& q) {
    // Equal text is not written, which stops a two-way binding from looping. Nothing is stored
    // here: the new text comes back through the explanation's property.
    if (source_ && q != question()) source_->setProperty("question", q);
}

bool ExplainCardModel::hasImage() const {
    return !read("image").toUrl().isEmpty();
}

QString ExplainCardModel::shot() const {
    return read("shot").toString();
}

QString ExplainCardModel::body() const {
    switch (shown_.body) {
    case ExplainLayout::Body::status:
        return QStringLiteral("status");
    case ExplainLayout::Body::answer:
        return QStringLiteral("answer");
    case ExplainLayout::Body::notice:
        return QStringLiteral("notice");
    }
    // Reached only by a value outside the enumeration; the switch has no default, so compilers can
    // warn about an unhandled enumerator.
    return QStringLiteral("status");
}

void ExplainCardModel::close() {
    call("close");
}

void ExplainCardModel::copyAnswer() {
    call("copyAnswer");
}

void ExplainCardModel::followUp() {
    call("followUp");
}

void ExplainCardModel::handOff(const QString& agentId) {
    // The argument is matched by type name, so the explanation's handOff must take a QString.
    if (source_) QMetaObject::invokeMethod(source_, "handOff", Q_ARG(QString, agentId));
}

void ExplainCardModel::moveCard() {
    if (onMove) onMove();
}
