#pragma once

#include "Platform/Timestamp.h"

#include <QString>

// A moment told relative to now in the short form a card has room for: "12 sec. ago",
// "3 min. ago", "2 hr. ago", "1 day ago", "3 wk. ago", "in 4 sec.".
namespace RelativeTime {

QString abbreviated(Timestamp moment, Timestamp now);

} // namespace RelativeTime
