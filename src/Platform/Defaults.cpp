#include "Platform/Defaults.h"

#include "Platform/AppPaths.h"

namespace {

// QSettings' INI form gives back "true"/"false" strings; accept those and real booleans alike.
bool toBool(const QVariant& value, bool fallback) {
    if (!value.isValid())
        return fallback;
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed().toLower();
        if (text == u"true" || text == u"1")
            return true;
        if (text == u"false" || text == u"0")
            return false;
        return fallback;
    }
    return value.toBool();
}
} // namespace

Defaults::Defaults(const QString& filePath, QObject* parent)
    : QObject(parent), m_settings(std::make_unique<QSettings>(filePath, QSettings::IniFormat)) {}

Defaults::~Defaults() = default;

void Defaults::registerDefaults(const QVariantMap& values) {
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        m_registered.insert(it.key(), it.value());
}

bool Defaults::contains(const QString& key) const {
    return m_settings->contains(key) || m_registered.contains(key);
}

bool Defaults::containsStored(const QString& key) const {
    return m_settings->contains(key);
}

QVariant Defaults::value(const QString& key, const QVariant& fallback) const {
    if (m_settings->contains(key))
        return m_settings->value(key);
    return m_registered.value(key, fallback);
}

bool Defaults::boolValue(const QString& key, bool fallback) const {
    return toBool(value(key), fallback);
}

double Defaults::doubleValue(const QString& key, double fallback) const {
    bool ok = false;
    const double result = value(key).toDouble(&ok);
    return ok ? result : fallback;
}

int Defaults::intValue(const QString& key, int fallback) const {
    bool ok = false;
    const int result = value(key).toInt(&ok);
    return ok ? result : fallback;
}

QString Defaults::stringValue(const QString& key, const QString& fallback) const {
    const QVariant stored = value(key);
    return stored.isValid() ? stored.toString() : fallback;
}

void Defaults::setValue(const QString& key, const QVariant& value) {
    m_settings->setValue(key, value);
    Q_EMIT changed(key);
}

void Defaults::remove(const QString& key) {
    m_settings->remove(key);
    Q_EMIT changed(key);
}

void Defaults::sync() {
    m_settings->sync();
}

QString Defaults::filePath() const {
    return m_settings->fileName();
}
