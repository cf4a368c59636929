#pragma once

#include "Features/Notes/Note.h"

#include <QString>

// The date a note list shows for a note: its last edit (else its creation) in the user's locale,
// short date and short time.
QString noteDateText(const Note& note);
