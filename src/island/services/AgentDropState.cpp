/*
 * Holds the one drag target that all QML engines share, and signals only real changes.
 */
#include "island/services/AgentDropState.h"

#include <QQmlEngine>

AgentDropState& AgentDropState::shared() {
    static AgentDropState* state = new AgentDropState(nullptr); // lives for the run, shared by every engine
    return *state;
}

AgentDropState* AgentDropState::create(QQmlEngine*, QJSEngine*) {
    AgentDropState* state = &shared();
    // Otherwise an engine would delete the shared object on its own destruction.
    QQmlEngine::setObjectOwnership(state, QQmlEngine::CppOwnership);
    return state;
}

void AgentDropState::setTargeted(const QString& id, bool targeted) {
    auto next = agent_drop::after(target_, id.toStdString(), targeted);
    // With "b" hot, a late leave from "a" ends here without a signal.
    if (next == target_) return;
    target_ = std::move(next);
    emit targetChanged();
}
