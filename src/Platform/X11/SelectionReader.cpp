/*
 * Reads the X CLIPBOARD or PRIMARY selection over its own xcb connection, blocking the calling
 * thread until the owner answers or a deadline passes. read connects lazily, checks that the
 * selection has an owner and asks for TARGETS. It then converts the secret hint, text, picture and
 * URL targets in turn through convert, which requests each conversion into a property of a private
 * input-only window, waits for SelectionNotify and reads the property, following INCR transfers
 * through readIncrementally. Atom names and values are cached both ways per connection, and
 * convert leaves the announced, incremental and whole sizes in members that read inspects straight
 * after each call.
 */
#include "Platform/X11/SelectionReader.h"

#include <QBuffer>
#include <QImageReader>
#include <QLoggingCategory>

#include <poll.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

Q_LOGGING_CATEGORY(lcSelection, "com.brimwell.app.Pasteboard")

namespace {

// Property reads ask for this many 32-bit units at most; the server sends what there is.
constexpr uint32_t maximumPropertyUnits = 0x1FFFFFFF;
// Clamps to 0 once the deadline has passed, so callers see 0 as time up and poll is never handed a
// negative timeout, which would wait without end.
int millisecondsLeft(std::chrono::steady_clock::time_point deadline) {
    using namespace std::chrono;
    const auto left = duration_cast<milliseconds>(deadline - steady_clock::now()).count();
    return left > 0 ? int(left) : 0;
}

QString textFrom(const QByteArray& bytes, bool latin1) {
    // Example: the bytes "abc" followed by two NULs become "abc". Latin-1 is used for STRING,
    // UTF-8 for the other text targets.
    QByteArray trimmed = bytes;
    // Some owners end their text with a NUL.
    while (trimmed.endsWith('\0'))
        trimmed.chop(1);
    return latin1 ? QString::fromLatin1(trimmed) : QString::fromUtf8(trimmed);
}

} // namespace

SelectionReader::SelectionReader(QByteArray displayName) : m_displayName(std::move(displayName)) {}

SelectionReader::~SelectionReader() {
    if (m_connection)
        xcb_disconnect(m_connection);
}

bool SelectionReader::isConnected() const {
    // xcb returns a connection object even when it fails, so the error state has to be asked for
    // as well.
    return m_connection && !xcb_connection_has_error(m_connection);
}

bool SelectionReader::connect() {
    if (isConnected())
        return true;
    // A failed connection is closed and both atom caches are cleared before a new attempt, so no
    // value learned on it is reused.
    if (m_connection) {
        xcb_disconnect(m_connection);
        m_connection = nullptr;
        m_atoms.clear();
        m_names.clear();
    }
    int screenNumber = 0;
    xcb_connection_t* connection =
        xcb_connect(m_displayName.isEmpty() ? nullptr : m_displayName.constData(), &screenNumber);
    // The failed connection object still has to be freed with xcb_disconnect.
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        qCWarning(lcSelection) << "Cannot reach the X display to read the clipboard";
        return false;
    }
    const xcb_setup_t* setup = xcb_get_setup(connection);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    // Walks to the screen the display name chose; a screen number beyond the list leaves no root
    // window to parent to.
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem) {
        xcb_disconnect(connection);
        return false;
    }
    m_connection = connection;
    // The 1×1 input-only window only serves as the requestor: converted data arrives as a property
    // on it, and PropertyChange events are selected for the INCR exchange.
    m_window = xcb_generate_id(m_connection);
    const uint32_t eventMask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screens.data->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &eventMask);
    // Flushing sends the window creation before any conversion request names the window.
    xcb_flush(m_connection);
    return true;
}

uint32_t SelectionReader::atom(const char* name) {
    const QByteArray key(name);
    if (const auto found = m_atoms.constFind(key); found != m_atoms.constEnd())
        return *found;
    // only_if_exists is 0, so the server creates a missing atom; NONE comes back only when the
    // request failed, and is not cached.
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, uint16_t(key.size()), key.constData()), nullptr);
    const uint32_t value = reply ? reply->atom : uint32_t(XCB_ATOM_NONE);
    std::free(reply);
    if (value != XCB_ATOM_NONE) {
        m_atoms.insert(key, value);
        m_names.insert(value, QString::fromLatin1(key));
    }
    return value;
}

QString SelectionReader::atomName(uint32_t value) {
    if (const auto found = m_names.constFind(value); found != m_names.constEnd())
        return *found;
    // An unknown value is asked of the server and cached; a failed lookup gives an empty name and
    // is asked again next time.
    xcb_get_atom_name_reply_t* reply =
        xcb_get_atom_name_reply(m_connection, xcb_get_atom_name(m_connection, value), nullptr);
    QString name;
    if (reply) {
        name = QString::fromLatin1(xcb_get_atom_name_name(reply), xcb_get_atom_name_name_length(reply));
        std::free(reply);
        m_names.insert(value, name);
    }
    return name;
}

bool SelectionReader::waitFor(uint8_t responseType, Deadline deadline, void* out, size_t outSize) {
    for (;;) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
            // The top bit of response_type marks events delivered through SendEvent, which is how
            // selection owners send SelectionNotify, so it is masked off before comparing.
            const bool match = (event->response_type & 0x7F) == responseType;
            if (match)
                std::memcpy(out, event, std::min(outSize, sizeof(xcb_generic_event_t)));
            std::free(event);
            if (match)
                return true;
        }
        if (xcb_connection_has_error(m_connection))
            return false;
        const int left = millisecondsLeft(deadline);
        if (left <= 0)
            return false;
        // Blocks until the connection has data or the time left runs out; the loop then drains the
        // queue and re-checks the error and deadline, so poll's result is not needed.
        pollfd descriptor{xcb_get_file_descriptor(m_connection), POLLIN, 0};
        ::poll(&descriptor, 1, left);
    }
}

std::optional<SelectionReader::Property> SelectionReader::takeProperty() {
    const uint32_t property = atom("BRIMWELL_SELECTION");
    // The delete flag is 1, so the read also removes the property; the large unit count asks for
    // the whole value in one reply.
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(m_connection,
                               xcb_get_property(m_connection, 1, m_window, property,
                                                XCB_GET_PROPERTY_TYPE_ANY, 0, maximumPropertyUnits),
                               nullptr);
    if (!reply)
        return std::nullopt;
    Property result;
    result.type = reply->type;
    result.format = reply->format;
    const int length = xcb_get_property_value_length(reply);
    result.bytes = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)), length);
    std::free(reply);
    return result;
}

std::optional<SelectionReader::Property> SelectionReader::readIncrementally(Deadline deadline,
                                                                            qint64 keepAtMost) {
    const uint32_t property = atom("BRIMWELL_SELECTION");
    Property whole;
    // Counting restarts at 0, replacing convert's -1, so a finished read reports every byte
    // received.
    m_incrementalSize = 0;
    // An owner dripping its data for ever gets no more than this.
    const Deadline latest = std::chrono::steady_clock::now() + 40 * m_timeout;
    for (;;) {
        xcb_property_notify_event_t notify{};
        // Only a new value on this window's property is a piece; the deletions this reader makes
        // also come back as PropertyNotify and are skipped.
        do {
            if (!waitFor(XCB_PROPERTY_NOTIFY, deadline, &notify, sizeof notify))
                return std::nullopt;
        } while (notify.window != m_window || notify.atom != property ||
                 notify.state != XCB_PROPERTY_NEW_VALUE);
        std::optional<Property> part = takeProperty();
        if (!part)
            return std::nullopt;
        // A zero-length piece ends an INCR transfer; when everything was dropped for size, the
        // bytes come back empty with type and format set.
        if (part->bytes.isEmpty())
            return whole;
        // An owner that goes on sending is answering: each piece has the whole time again, so
        // tens of megabytes come through (the reader's thread waits, never the interface).
        deadline = std::min(latest, std::max(deadline, std::chrono::steady_clock::now() + m_timeout));
        // Type and format come from the pieces, because the INCR property itself carried only the
        // size.
        whole.type = part->type;
        whole.format = part->format;
        // Example: with keepAtMost 10 and two pieces of 6 bytes, the total reaches 12 and the 6
        // bytes kept are cleared; later pieces are only counted.
        m_incrementalSize += part->bytes.size();
        // Beyond what anyone takes, the rest is read to the end (the owner waits for that) and
        // dropped; only its size is kept.
        if (m_incrementalSize <= keepAtMost)
            whole.bytes += part->bytes;
        else
            whole.bytes.clear();
    }
}

std::optional<SelectionReader::Property> SelectionReader::convert(uint32_t target, Deadline deadline,
                                                                  qint64 keepAtMost) {
    const uint32_t property = atom("BRIMWELL_SELECTION");
    // -1 marks a size not learned in this call, so read never sees a previous conversion's
    // figures.
    m_announcedSize = -1;
    m_incrementalSize = -1;
    m_valueSize = -1;
    // Deleting first stops a value left from an earlier conversion from being read as this answer.
    xcb_delete_property(m_connection, m_window, property);
    xcb_convert_selection(m_connection, m_window, m_selection, target, property, XCB_CURRENT_TIME);
    xcb_flush(m_connection);
    xcb_selection_notify_event_t notify{};
    // A SelectionNotify for another requestor or an earlier target is skipped until the one for
    // this target arrives or the time runs out.
    do {
        if (!waitFor(XCB_SELECTION_NOTIFY, deadline, &notify, sizeof notify))
            return std::nullopt;
    } while (notify.requestor != m_window || notify.target != target);
    // A refusal yields an empty Property rather than nullopt: the owner did answer, so read moves
    // on to its next target instead of giving up.
    if (notify.property == XCB_ATOM_NONE)
        return Property{}; // the owner refused this target
    // Delete-on-read also tells an INCR sender to go on.
    std::optional<Property> result = takeProperty();
    xcb_flush(m_connection);
    // INCR means the data follows in pieces, as successive new values of the same property.
    if (result && result->type == atom("INCR")) {
        // Its value is the size the owner is about to send (at least).
        if (result->format == 32 && result->bytes.size() >= 4)
            m_announcedSize = *reinterpret_cast<const uint32_t*>(result->bytes.constData());
        result = readIncrementally(deadline, keepAtMost);
        // m_valueSize gets the total received even when the bytes were dropped for size.
        if (result)
            m_valueSize = m_incrementalSize;
        return result;
    }
    if (result) {
        m_valueSize = result->bytes.size();
        // A single-piece value over the limit is cleared too, so both paths hand back the same
        // shape: its size in m_valueSize and no bytes.
        if (m_valueSize > keepAtMost)
            result->bytes.clear();
    }
    return result;
}

PasteboardSnapshot SelectionReader::read(Pasteboard::Contents contents, int changeCount, int timeoutMs,
                                         Pasteboard::Selection selection) {
    PasteboardSnapshot snapshot;
    snapshot.changeCount = changeCount;
    if (!connect())
        return snapshot;
    m_selection = atom(selection == Pasteboard::Selection::primary ? "PRIMARY" : "CLIPBOARD");
    contents = Pasteboard::readable(selection, contents);
    m_timeout = std::chrono::milliseconds(timeoutMs);
    // One deadline covers every conversion of this read; INCR transfers extend only their own copy
    // of it.
    const Deadline deadline = std::chrono::steady_clock::now() + m_timeout;

    // An empty selection has no owner: nothing to wait for.
    xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
        m_connection, xcb_get_selection_owner(m_connection, m_selection), nullptr);
    // A failed owner query counts as no owner.
    const bool owned = owner && owner->owner != XCB_NONE;
    std::free(owner);
    if (!owned) {
        // Answered with nothing in it: the selection was read and found empty.
        snapshot.answered = true;
        return snapshot;
    }

    const std::optional<Property> targets = convert(atom("TARGETS"), deadline, Pasteboard::largestTextRead);
    if (!targets) {
        qCInfo(lcSelection) << "The selection's owner did not answer within" << timeoutMs
                            << "ms; skipping this copy";
        return snapshot;
    }
    // From here the owner has answered; any later failed conversion sets answered back to false.
    snapshot.answered = true;
    QList<uint32_t> offered;
    // TARGETS is a list of 32-bit atoms; any other format leaves offered empty, and the text
    // choices below then try their names without having seen them offered.
    if (targets->format == 32) {
        const auto* atoms = reinterpret_cast<const uint32_t*>(targets->bytes.constData());
        for (qsizetype i = 0; i < targets->bytes.size() / 4; ++i) {
            offered.append(atoms[i]);
            const QString name = atomName(atoms[i]);
            // Only MIME-style names, those with a slash, are recorded as formats, each once.
            if (name.contains(u'/') && !snapshot.formats.contains(name))
                snapshot.formats.append(name);
        }
    }
    // offers gives 0 (NONE) for a target the owner did not list, so the conditions below can test
    // it as false.
    const auto offers = [&](const char* name) {
        const uint32_t value = atom(name);
        return offered.contains(value) ? value : uint32_t(XCB_ATOM_NONE);
    };

    const QByteArray hintName = Pasteboard::secretHintFormat().toLatin1();
    // The secret hint is converted before anything else: a secret value ends the read before any
    // text or picture is taken, and a failed conversion ends it unanswered.
    if (const uint32_t hint = offers(hintName.constData())) {
        if (const std::optional<Property> value = convert(hint, deadline, Pasteboard::largestTextRead))
            snapshot.secret = value->bytes.trimmed() == "secret";
        else
            snapshot.answered = false;
        if (snapshot.secret || !snapshot.answered)
            return snapshot;
    }

    if (contents.testFlag(Pasteboard::Content::Text)) {
        // Owners that offer no TARGETS still mostly answer UTF8_STRING.
        struct Choice {
            const char* name;
            bool latin1;
        };
        static constexpr Choice choices[] = {{"UTF8_STRING", false},
                                             {"text/plain;charset=utf-8", false},
                                             {"STRING", true},
                                             {"text/plain", false}};
        // Example: an owner listing only STRING and text/plain skips the first two choices,
        // converts STRING and decodes it as Latin-1.
        for (const Choice& choice : choices) {
            const uint32_t target = offered.isEmpty() ? atom(choice.name) : offers(choice.name);
            if (!target)
                continue;
            const std::optional<Property> value = convert(target, deadline, Pasteboard::largestTextRead);
            // The INCR-announced size is stored first, so a failed or refused conversion still
            // reports it, or -1 when none was announced.
            snapshot.textSize = m_announcedSize;
            if (!value) {
                snapshot.answered = false;
                return snapshot;
            }
            // Too large to keep: only the size is reported, and the loop stops without text.
            if (m_valueSize > Pasteboard::largestTextRead) {
                snapshot.textSize = m_valueSize;
                break;
            }
            if (value->type != XCB_ATOM_NONE) {
                snapshot.textSize = value->bytes.size();
                snapshot.text = textFrom(value->bytes, choice.latin1);
                break;
            }
            // With an empty TARGETS list the search ends at the first target that could be named
            // and was refused, normally UTF8_STRING.
            if (offered.isEmpty())
                break;
        }
    }

    if (contents.testFlag(Pasteboard::Content::Image)) {
        // Picture types are tried in this order, and the first that decodes ends the search.
        for (const char* name : {"image/png", "image/jpeg", "image/tiff", "image/bmp"}) {
            const uint32_t target = offers(name);
            if (!target)
                continue;
            const std::optional<Property> value = convert(target, deadline, Pasteboard::largestPictureRead);
            if (!value) {
                snapshot.answered = false;
                return snapshot;
            }
            if (m_valueSize > Pasteboard::largestPictureRead) {
                // Every other type of the same picture would be as large.
                snapshot.oversizedImage = m_valueSize;
                qCInfo(lcSelection) << "The copied picture is" << m_valueSize << "bytes, more than"
                                    << Pasteboard::largestPictureRead << "are read";
                break;
            }
            QImage image;
            if (image.loadFromData(value->bytes)) {
                snapshot.image = image;
                snapshot.undecodedImage.clear();
                break;
            }
            // The bytes of the first type that failed to decode are kept; they are cleared again
            // if a later type decodes.
            if (snapshot.undecodedImage.isEmpty())
                snapshot.undecodedImage = value->bytes;
        }
    }

    if (contents.testFlag(Pasteboard::Content::Urls)) {
        if (const uint32_t target = offers("text/uri-list")) {
            const std::optional<Property> value = convert(target, deadline, Pasteboard::largestTextRead);
            if (!value) {
                snapshot.answered = false;
                return snapshot;
            }
            // Lines of text/uri-list end in CRLF, so trimming removes the CR; lines starting with
            // # are comments in that format.
            for (const QByteArray& line : value->bytes.split('\n')) {
                const QByteArray item = line.trimmed();
                if (!item.isEmpty() && !item.startsWith('#'))
                    snapshot.urls.append(QUrl::fromEncoded(item));
            }
        }
    }
    return snapshot;
}
