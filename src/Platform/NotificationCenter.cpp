/*
 * Each post emits postedWithUserInfo before posted; a plain post carries an empty map.
 */
#include "Platform/NotificationCenter.h"

void NotificationCenter::post(const QString& name) {
    post(name, {});
}

void NotificationCenter::post(const QString& name, const QVariantMap& userInfo) {
    Q_EMIT postedWithUserInfo(name, userInfo);
    Q_EMIT posted(name);
}
