#include "Platform/NotificationCenter.h"

namespace {
NotificationCenter* g_sharedOverride = nullptr;
}

NotificationCenter& NotificationCenter::shared() {
    if (g_sharedOverride)
        return *g_sharedOverride;
    static NotificationCenter* instance = new NotificationCenter;
    return *instance;
}

void NotificationCenter::setShared(NotificationCenter* center) {
    g_sharedOverride = center;
}

void NotificationCenter::post(const QString& name) {
    post(name, {});
}

void NotificationCenter::post(const QString& name, const QVariantMap& userInfo) {
    Q_EMIT postedWithUserInfo(name, userInfo);
    Q_EMIT posted(name);
}
