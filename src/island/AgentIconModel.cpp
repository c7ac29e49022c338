/*
 * Packs a service into a map for the views, absent optionals becoming empty strings, and looks up
 * an app's icon when its ID is set.
 */
#include "island/AgentIconModel.h"

#include "shell/Icons.h"

QVariantMap agentValue(const services::ShownAgent& agent) {
    return {{"id", QString::fromStdString(agent.id)},
            {"name", QString::fromStdString(agent.name)},
            {"symbol", QString::fromStdString(agent.symbol)},
            {"tint", QString::fromStdString(agent.tint)},
            {"appID", QString::fromStdString(agent.appID.value_or(""))},
            {"installed", agent.installed},
            {"lastTitle", QString::fromStdString(agent.lastTitle.value_or(""))}};
}

void AgentIconModel::setAppID(const QString& id) {
    // Icons caches what it found, so asking again on each change costs a look-up only.
    QImage next;
    if (!id.isEmpty())
        if (auto image = Icons::app(id.toStdString())) next = *image;
    // The same ID can bring a different icon later, so both are compared; two null images share
    // the cache key 0.
    if (id == appID_ && next.cacheKey() == icon_.cacheKey()) return;
    appID_ = id;
    icon_ = next;
    emit changed();
}
