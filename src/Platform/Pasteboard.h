#pragma once

#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

class QMimeData;

// What a pasteboard held when it was read. A read that the clipboard's owner did not answer in
// time comes back with answered false and nothing else.
struct PasteboardSnapshot {
    int changeCount = 0;         // the change count when the read was asked for
    bool answered = false;       // false: the owner was too slow or gone; the change is best skipped
    QStringList formats;         // MIME types on offer
    std::optional<QString> text; // plain text, when asked for and offered
    // The text's size in bytes; when the owner handed it over piece by piece, as it announced it
    // also when it did not finish in time. -1 when not known. A text of more than largestTextRead
    // bytes is read to its end but not kept: only its size is told.
    qint64 textSize = -1;
    QImage image; // a picture (PNG, JPEG, TIFF, BMP), when asked for and offered
    // The bytes of a picture offered that could not be decoded here (too large, or damaged), so
    // that its reader can say which.
    QByteArray undecodedImage;
    // A picture of more than largestPictureRead bytes is read to its end but not kept: only its
    // size is told here (-1 otherwise).
    qint64 oversizedImage = -1;
    QList<QUrl> urls; // "text/uri-list", when asked for and offered
    // A password manager marked the copy as secret ("x-kde-passwordManagerHint" = "secret").
    bool secret = false;
};

// The general pasteboard: the CLIPBOARD selection, and PRIMARY (the text last selected anywhere)
// for a middle-click paste. Its change count grows by one for every new CLIPBOARD content, whoever
// put it there, so a poll can tell a change by comparing integers without reading anything. Writes return the
// change count of the write itself, so a caller can recognise its own copy later.
class Pasteboard : public QObject {
    Q_OBJECT
public:
    enum class Content {
        Text = 0x1,
        Image = 0x2,
        Urls = 0x4,
    };
    Q_DECLARE_FLAGS(Contents, Content)
    // Which of the X selections a read asks for. PRIMARY gives text only.
    enum class Selection { clipboard, primary };

    using ReadCompletion = std::function<void(const PasteboardSnapshot&)>;

    // More text than the clipboard history or a paste would ever take.
    static constexpr qint64 largestTextRead = qint64(16) << 20;
    // The largest encoded picture taken from another program, as large as a picture file that
    // text recognition reads: a 5K screenshot or a 12-megapixel photo as PNG is 20 to 40 MB.
    static constexpr qint64 largestPictureRead = qint64(64) << 20;

    using QObject::QObject;

    virtual int changeCount() const = 0;

    // Reads the current content without blocking the caller: done runs later on this object's
    // thread, unless context is gone by then. A slow or dead owner is given a bounded time, after
    // which done gets an unanswered snapshot. The formats and the secret mark are always read.
    virtual void read(Contents contents, QObject* context, ReadCompletion done,
                      Selection selection = Selection::clipboard) = 0;
    // What a read of this selection brings back of the contents asked for.
    static Contents readable(Selection selection, Contents contents);

    // Immediate reads through the toolkit, for actions the user just asked for. With another
    // program owning the clipboard they may wait on it for the toolkit's own time limit; unattended
    // code (polls) uses read() instead.
    virtual const QMimeData* mimeData() const = 0;
    QString text() const;
    QImage image() const;

    // Replace the content; each returns the change count that this write produced.
    virtual int setMimeData(QMimeData* data) = 0; // takes ownership
    int setText(const QString& text);
    int setImage(const QImage& image);

    // The MIME type and value a password manager puts beside a secret copy.
    static QString secretHintFormat();
    static bool isMarkedSecret(const QMimeData& data);
    // A snapshot of data already in this process (our own copy, or a toolkit read).
    static PasteboardSnapshot snapshotOf(const QMimeData* data, int changeCount, Contents contents);

Q_SIGNALS:
    // The change count grew.
    void changed();
};

Q_DECLARE_OPERATORS_FOR_FLAGS(Pasteboard::Contents)

class QClipboard;
class QThread;

// The real pasteboard over QClipboard. On X11 another program's content is fetched by a worker
// thread on a connection of its own, with a time limit; our own copies and other platforms are read
// through QClipboard.
class QtPasteboard final : public Pasteboard {
    Q_OBJECT
public:
    static constexpr int readTimeoutMs = 750;

    explicit QtPasteboard(QObject* parent = nullptr);
    ~QtPasteboard() override;

    int changeCount() const override { return m_changeCount; }
    void read(Contents contents, QObject* context, ReadCompletion done,
              Selection selection = Selection::clipboard) override;
    const QMimeData* mimeData() const override;
    int setMimeData(QMimeData* data) override;

private:
    void onClipboardChanged();
    void noteChange();

    QClipboard* m_clipboard = nullptr;
    int m_changeCount = 0;
    bool m_writing = false;
    const QMimeData* m_ownData = nullptr;
    QThread* m_thread = nullptr;
    QObject* m_worker = nullptr; // lives on m_thread
};
