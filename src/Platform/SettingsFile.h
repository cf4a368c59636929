#pragma once

#include <QByteArray>
#include <QVariantMap>

// The bytes of the settings file ("Brimwell.conf"): QSettings' INI form, the same bytes QSettings
// writes for a new file holding these values, so that QSettings (and every older Brimwell) reads
// them back as they were. Brimwell encodes the file itself only to write it with its own checked
// atomic write: QSettings' save can take a file cut short by a full disk for a good one.
//
// Keys are as QSettings names them ("group/key" for a key in a group, the rest in "[General]").
namespace SettingsFile {
QByteArray encode(const QVariantMap& values);
}
