/*
 * Tests for the rich text editor, run against a real shown window. Each test gets a fresh
 * environment, a small green picture saved in it and an editor that observes the environment's
 * center. The tests cover several areas: how the editor's note text matches what the view shows,
 * how pasting reaches the clipboard (directly or through a fake pasteboard that can hold reads
 * back), how typed picture links turn into pictures, how very long lines are shown in pieces and
 * given back whole, and how long pastes go in over several turns of the event loop. Helpers count
 * the pictures in a view and gather the regions a widget paints.
 */
#include "FakePasteboard.h"
#include "TestEnvironment.h"

#include "Platform/StorageNotices.h"
#include "Views/Editor/EditorTextView.h"
#include "Views/Editor/MarkdownPictureCodec.h"
#include "Views/Editor/RichTextEditor.h"
#include "Views/Editor/SoftLineBreaks.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QUrl>

namespace {

// Adds up the lengths of every fragment whose character format the codec marks as a picture, block
// by block. The tests compare this sum with the number of pictures, so each picture is expected to
// take one character.
int pictureCount(const QTextEdit* view) {
    int count = 0;
    for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (MarkdownPictureCodec::isPicture(it.fragment().charFormat()))
                count += it.fragment().length();
        }
    }
    return count;
}

// Gathers what a widget paints.
class PaintedArea : public QObject {
public:
    // The filter stays installed for as long as this object lives, so it must not outlive the
    // widget it watches.
    explicit PaintedArea(QWidget* widget) { widget->installEventFilter(this); }
    // Union of every paint region the widget received since this object was made.
    QRegion region;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            region += static_cast<QPaintEvent*>(event)->region();
        // Returning false lets every event, paint included, still reach the widget, so watching
        // changes nothing it draws.
        return false;
    }
};

} // namespace

// Each slot runs between init and cleanup, so no state carries from one test or data row to the
// next.
class RichTextEditorTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        // A fresh environment for each test gives it its own files and its own notification
        // center.
        m_env = std::make_unique<TestEnvironment>();
        m_picture = m_env->path(QStringLiteral("shot.png"));
        // A 120 by 80 green image saved as a PNG gives the tests a real local picture that links
        // can point at.
        QImage image(120, 80, QImage::Format_RGB32);
        image.fill(Qt::green);
        QVERIFY(image.save(m_picture));
        m_editor = std::make_unique<RichTextEditor>();
        // The editor listens to the environment's center; the scroll-to-end test posts its
        // notification there.
        m_editor->observe(m_env->center());
        m_editor->resize(500, 300);
        m_editor->show();
        m_editor->activateWindow();
        m_editor->setFocus();
        // Key clicks and focus-dependent behaviour need the window to be active; the test fails
        // early if it never becomes so.
        QVERIFY(QTest::qWaitForWindowActive(m_editor.get()));
    }
    void cleanup() {
        // The editor goes first, before the environment whose center it observes.
        m_editor.reset();
        m_env.reset();
    }

    // The context menu's Paste asks the clipboard's owner nothing before the menu opens: it may
    // take seconds to answer, or never. With a pasteboard, Paste is offered whatever the clipboard
    // holds and reads it there; the view around the editor may take Paste over (the overlay reads
    // the clipboard once and hands a picture alone to text recognition, text back to the editor).
    void contextPasteAsksTheClipboardNothing_data() {
        QTest::addColumn<bool>("withText");
        QTest::newRow("picture alone") << false;
        QTest::newRow("picture and text") << true;
    }
    // Runs the menu three ways: with no pasteboard, with a pasteboard whose reads are held back,
    // and with a paste handler set on the editor.
    void contextPasteAsksTheClipboardNothing() {
        QFETCH(bool, withText);
        auto* view = qobject_cast<EditorTextView*>(m_editor->textView());
        QVERIFY(view);
        auto* data = new QMimeData;
        data->setImageData(QImage(m_picture));
        if (withText)
            data->setText(QStringLiteral("words"));
        // The clipboard takes ownership of the mime data, so it is not deleted here.
        QApplication::clipboard()->setMimeData(data);
        // Finds the menu's Paste by its object name; a null result means the menu offered no
        // Paste.
        const auto paste = [](QMenu* menu) -> QAction* {
            for (QAction* action : menu->actions()) {
                if (action->objectName() == QLatin1String("edit-paste"))
                    return action;
            }
            return nullptr;
        };
        // Without a pasteboard the toolkit's clipboard is all there is to read.
        std::unique_ptr<QMenu> plain(view->contextMenuAt(QPoint(5, 5)));
        QVERIFY(paste(plain.get()));
        // Without a pasteboard, Paste is enabled only when the toolkit clipboard holds text; a
        // picture alone leaves it disabled.
        QCOMPARE(paste(plain.get())->isEnabled(), withText);

        FakePasteboard pasteboard;
        if (withText)
            pasteboard.copyText(QStringLiteral("words"));
        else
            pasteboard.copyImage(QImage(m_picture));
        // Held reads stay pending until deliverReads, so the test can see that nothing lands
        // before the answer comes.
        pasteboard.holdReads = true;
        m_editor->setPasteboard(&pasteboard);
        std::unique_ptr<QMenu> reading(view->contextMenuAt(QPoint(5, 5)));
        QAction* action = paste(reading.get());
        QVERIFY(action && action->isEnabled());
        action->trigger();
        // Triggering Paste starts exactly one read, and the editor stays empty while that read is
        // pending.
        QCOMPARE(pasteboard.pendingReadCount(), 1);
        QCOMPARE(m_editor->text(), QString());
        QCOMPARE(pasteboard.deliverReads(), 1);
        // With a picture alone, the delivered read adds nothing to the text.
        QCOMPARE(m_editor->text(), withText ? QStringLiteral("words") : QString());

        int pastes = 0;
        // Once a paste handler is set, Paste calls it instead of reading. The counts below show
        // that no read of either kind reached the pasteboard.
        m_editor->setPaste([&pastes] { ++pastes; });
        std::unique_ptr<QMenu> menu(view->contextMenuAt(QPoint(5, 5)));
        action = paste(menu.get());
        QVERIFY(action && action->isEnabled());
        action->trigger();
        QCOMPARE(pastes, 1);
        QCOMPARE(pasteboard.pendingReadCount(), 0);
        QCOMPARE(pasteboard.immediateReadCount(), 0);
        // The pasteboard is a local of this function while the editor lives on until cleanup, so
        // the editor must let go of it here.
        m_editor->setPasteboard(nullptr);
    }

    // PICTURE is replaced by the saved picture's path before use, so the rows can hold real links.
    void typingAndDeletingLeavesTheTextAsItWas_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("picture between two lines")
            << QStringLiteral("first line\n![any alt](PICTURE)\nlast line");
        QTest::newRow("trailing space and line") << QStringLiteral("hello \n");
        QTest::newRow("inline picture") << QStringLiteral("a ![](PICTURE) b\n\n\nc");
        QTest::newRow("markup") << QStringLiteral("<b>not bold</b>\n<script>x</script>");
    }
    void typingAndDeletingLeavesTheTextAsItWas() {
        QFETCH(QString, text);
        text.replace(QLatin1String("PICTURE"), m_picture);
        QSignalSpy edited(m_editor.get(), &RichTextEditor::textEdited);
        // Setting the text from outside emits no textEdited. Only the two keystrokes below count,
        // and the last one carries the restored text.
        m_editor->setText(text);
        QCOMPARE(m_editor->text(), text);
        QCOMPARE(edited.count(), 0);
        QTest::keyClick(m_editor->textView(), Qt::Key_X);
        QCOMPARE(m_editor->text(), text + QLatin1Char('x'));
        QTest::keyClick(m_editor->textView(), Qt::Key_Backspace);
        QCOMPARE(m_editor->text(), text);
        QCOMPARE(edited.count(), 2);
        // The payload of the last textEdited is the full note text after the Backspace, which is
        // the text as it was set.
        QCOMPARE(edited.last().first().toString(), text);
    }

    // An edit paints again the lines it changed, not the whole view down to its bottom: in the
    // panel's see-through window that would paint everything under the view on every key.
    void anEditPaintsAgainOnlyTheLinesItChanged_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("key");
        QTest::newRow("a letter typed") << QStringLiteral("one line") << int(Qt::Key_X);
        QTest::newRow("a line break typed") << QStringLiteral("one\ntwo") << int(Qt::Key_Return);
        QTest::newRow("the last line taken away") << QStringLiteral("one\ntwo\nt") << int(Qt::Key_Backspace);
    }
    // Collects paint regions on the viewport only after the caret has settled, then checks that
    // the edited lines were painted and the empty area below them was not.
    void anEditPaintsAgainOnlyTheLinesItChanged() {
        QFETCH(QString, text);
        QFETCH(int, key);
        QTextEdit* view = m_editor->textView();
        QWidget* viewport = view->viewport();
        m_editor->setText(text);
        view->moveCursor(QTextCursor::End);
        if (key == Qt::Key_Backspace)
            QTest::keyClick(view, Qt::Key_Backspace); // the line's only letter: the break goes next
        // Lets paints already queued by setText and moving the cursor finish before the filter
        // starts gathering.
        QTest::qWait(50);
        const QRect before = view->cursorRect();
        PaintedArea painted(viewport);
        QTest::keyClick(view, Qt::Key(key));
        // Painting comes later through the event loop, so the test waits until some region
        // arrives, then a little longer for any that follow.
        QTRY_VERIFY(!painted.region.isEmpty());
        QTest::qWait(50);
        const QRect after = view->cursorRect();
        // Each line's full width is checked at the caret's height, before and after, which covers
        // both the line that was left and the line that was reached.
        for (const QRect& line : {before, after})
            QVERIFY2(painted.region.contains(QRect(0, line.top(), viewport->width(), line.height())),
                     "an edited line was not painted again");
        // A line's spacing and the margin under the text lie between the caret and the empty view.
        const int below = std::max(before.bottom(), after.bottom()) + 2 * before.height();
        // The check is only meaningful with at least 100 pixels of empty view under the text,
        // which the 300 pixel tall editor leaves.
        QVERIFY(below + 100 < viewport->height());
        QVERIFY2(!painted.region.intersects(QRect(0, below, viewport->width(), viewport->height() - below)),
                 "the empty view below the text was painted again");
    }

    // HTML given as text stays as literal characters, and an img tag yields no picture.
    void htmlIsShownAsTyped() {
        const QString html =
            QStringLiteral("<h1>big</h1><img src=\"%1\"><a href=\"https://x\">x</a>").arg(m_picture);
        m_editor->setText(html);
        QCOMPARE(m_editor->textView()->toPlainText(), html);
        QCOMPARE(pictureCount(m_editor->textView()), 0);

        // Pasted HTML is taken as its plain text.
        m_editor->setText(QString());
        auto* data = new QMimeData;
        data->setHtml(QStringLiteral("<b>bold</b> and <img src=\"%1\">").arg(m_picture));
        data->setText(QStringLiteral("<b>bold</b> and more"));
        QApplication::clipboard()->setMimeData(data);
        // Given both HTML and plain text, the paste takes the plain text, so the image in the HTML
        // never arrives.
        m_editor->textView()->paste();
        QCOMPARE(m_editor->text(), QStringLiteral("<b>bold</b> and more"));
        QCOMPARE(pictureCount(m_editor->textView()), 0);
    }

    // Typed links turn into pictures some time after typing, which is why QTRY waits for the
    // count. Pictures that were already shown must stay.
    void typedLinkBecomesAPictureAndShownPicturesStay() {
        m_editor->setText(QStringLiteral("![first](%1)\nnotes ").arg(m_picture));
        QCOMPARE(pictureCount(m_editor->textView()), 1);
        const QString link = QStringLiteral("![second](%1)").arg(m_picture);
        QTest::keyClicks(m_editor->textView(), link);
        QTRY_COMPARE(pictureCount(m_editor->textView()), 2);
        // Setting the text leaves the caret at its distance from the end, here zero. The converted
        // link is expected on its own line, after a line break that the conversion adds.
        QCOMPARE(m_editor->text(), QStringLiteral("![first](%1)\nnotes \n%2").arg(m_picture, link));
        // Typing goes on after the new picture as plain text.
        QTest::keyClick(m_editor->textView(), Qt::Key_Return);
        QTest::keyClicks(m_editor->textView(), QStringLiteral("after"));
        QCOMPARE(m_editor->text(), QStringLiteral("![first](%1)\nnotes \n%2\nafter").arg(m_picture, link));
        QCOMPARE(pictureCount(m_editor->textView()), 2);

        // Undo gives back the link as typed, and it stays text; redo shows the picture again.
        m_editor->setText(QStringLiteral("x "));
        QTest::keyClicks(m_editor->textView(), link);
        QTRY_COMPARE(pictureCount(m_editor->textView()), 1);
        m_editor->textView()->undo();
        QCOMPARE(pictureCount(m_editor->textView()), 0);
        // After undo the text is the link exactly as typed, with no line break before it, so the
        // break and the picture came back together in one step.
        QCOMPARE(m_editor->text(), QStringLiteral("x ") + link);
        // The conversion of typed links runs on the next turn of the event loop: let it run.
        QCoreApplication::processEvents();
        // The deferred conversion must not turn the restored link back into a picture.
        QCOMPARE(pictureCount(m_editor->textView()), 0);
        m_editor->textView()->redo();
        QCOMPARE(pictureCount(m_editor->textView()), 1);
        QCOMPARE(m_editor->text(), QStringLiteral("x \n") + link);
    }

    // The caret keeps its distance from the end when the text changes from outside. Here "hello
    // world" (11 characters) with the caret at 8 is 3 from the end. The new text has 21
    // characters, so 21 - 3 = 18; for "ab", 2 - 3 is below zero and the caret is held at 0.
    void outsideChangeKeepsTheCaretsDistanceFromTheEnd() {
        m_editor->setText(QStringLiteral("hello world"));
        QTextCursor caret = m_editor->textView()->textCursor();
        caret.setPosition(8);
        m_editor->textView()->setTextCursor(caret);
        m_editor->setText(QStringLiteral("hello brave new world"));
        QCOMPARE(m_editor->textView()->textCursor().position(), 18);
        m_editor->setText(QStringLiteral("ab"));
        QCOMPARE(m_editor->textView()->textCursor().position(), 0);
    }

    // 80 short lines make the view scroll. The text ends in two characters outside the basic
    // plane, each two UTF-16 units, so the caret must land past all of them.
    void scrollToEndNotificationPutsTheCaretAtTheEnd() {
        const QString text =
            QStringLiteral("line\n").repeated(80) + QStringLiteral("end \U0001F600\U0001F44D");
        m_editor->setText(text);
        QTextCursor caret = m_editor->textView()->textCursor();
        caret.setPosition(0);
        m_editor->textView()->setTextCursor(caret);
        m_env->center().post(QLatin1String(NotificationName::scrollTextEditorToEnd));
        // characterCount counts the document's closing paragraph separator, so the last place a
        // caret can stand is one less.
        QCOMPARE(m_editor->textView()->textCursor().position(),
                 m_editor->textView()->document()->characterCount() - 1);
        // Scrolling may come on a later turn of the event loop, so QTRY waits for the scroll bar
        // to move.
        QTRY_VERIFY(m_editor->textView()->verticalScrollBar()->value() > 0);
        QTest::keyClicks(m_editor->textView(), QStringLiteral("!"));
        QCOMPARE(m_editor->text(), text + QLatin1Char('!'));
    }

    // The link gets a line break before and after it and counts as one edit; typing afterwards
    // starts on the line that follows.
    void insertedPictureLinkStandsOnItsOwnLine() {
        m_editor->setText(QStringLiteral("before"));
        QSignalSpy edited(m_editor.get(), &RichTextEditor::textEdited);
        const QString link = QStringLiteral("![image](%1)").arg(m_picture);
        m_editor->insertPictureLink(link);
        QCOMPARE(edited.count(), 1);
        QCOMPARE(m_editor->text(), QStringLiteral("before\n%1\n").arg(link));
        QCOMPARE(pictureCount(m_editor->textView()), 1);
        QTest::keyClicks(m_editor->textView(), QStringLiteral("more"));
        QCOMPARE(m_editor->text(), QStringLiteral("before\n%1\nmore").arg(link));
    }

    // Copying a picture puts its link text on the clipboard, and pasting that text turns the link
    // back into a picture.
    void copiedPicturesTravelAsLinks() {
        const QString text = QStringLiteral("a\n![pic](%1)\nb").arg(m_picture);
        m_editor->setText(text);
        m_editor->textView()->selectAll();
        m_editor->textView()->copy();
        QCOMPARE(QApplication::clipboard()->text(), text);
        m_editor->setText(QString());
        m_editor->textView()->paste();
        // The conversion after the paste is deferred, so the count is awaited.
        QTRY_COMPARE(pictureCount(m_editor->textView()), 1);
        QCOMPARE(m_editor->text(), text);
    }

    void shiftReturnIsALineFeed() {
        m_editor->setText(QStringLiteral("a"));
        // Puts the caret after "a", so the line feed and the "b" are appended.
        m_editor->scrollToEnd();
        QTest::keyClick(m_editor->textView(), Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClick(m_editor->textView(), Qt::Key_B);
        QCOMPARE(m_editor->text(), QStringLiteral("a\nb"));
    }

    // kind 0 is plain text, 1 an image and 2 a local file URL that also carries its path as text.
    // Only plain text is accepted.
    void picturesAndFilesAreLeftToTheOverlay_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("plain text") << 0 << true;
        QTest::newRow("picture") << 1 << false;
        QTest::newRow("local file") << 2 << false;
    }
    void picturesAndFilesAreLeftToTheOverlay() {
        QFETCH(int, kind);
        QFETCH(bool, accepted);
        QMimeData data;
        if (kind == 0)
            data.setText(QStringLiteral("dropped words"));
        if (kind == 1)
            data.setImageData(QImage(m_picture));
        if (kind == 2) {
            data.setUrls({QUrl::fromLocalFile(m_picture)});
            data.setText(m_picture);
        }
        QWidget* viewport = m_editor->textView()->viewport();
        // The event starts out refused, so isAccepted afterwards reflects only the editor's own
        // answer.
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        enter.setAccepted(false);
        QCoreApplication::sendEvent(viewport, &enter);
        QCOMPARE(enter.isAccepted(), accepted);
    }

    // The expected column is the whole note after one paste into an empty editor: plain text wins
    // over HTML and pictures, and nothing lands without text.
    void pasteTakesTheTextOnly_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("html");
        QTest::addColumn<bool>("picture");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain text") << QStringLiteral("pasted words") << QString() << false
                                    << QStringLiteral("pasted words");
        QTest::newRow("text offered with a picture")
            << QStringLiteral("cells as text") << QString() << true << QStringLiteral("cells as text");
        QTest::newRow("markup is pasted as its text")
            << QStringLiteral("<b>bold</b>") << QStringLiteral("<b>bold</b>") << false
            << QStringLiteral("<b>bold</b>");
        QTest::newRow("markup without text") << QString() << QStringLiteral("<i>x</i>") << false << QString();
        QTest::newRow("a picture alone") << QString() << QString() << true << QString();
    }
    void pasteTakesTheTextOnly() {
        QFETCH(QString, text);
        QFETCH(QString, html);
        QFETCH(bool, picture);
        QFETCH(QString, expected);
        auto* data = new QMimeData;
        if (!text.isEmpty())
            data->setText(text);
        if (!html.isEmpty())
            data->setHtml(html);
        if (picture)
            data->setImageData(QImage(m_picture));
        QGuiApplication::clipboard()->setMimeData(data);
        // Ctrl+V goes through the view's key handling rather than calling paste() directly.
        QTest::keyClick(m_editor->textView(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(m_editor->text(), expected);
        // Not even a picture that came with text is inserted.
        QCOMPARE(pictureCount(m_editor->textView()), 0);
    }

    // Two letters typed while focused give one editingBegan, and a text set from outside adds
    // none.
    void editingBeganOncePerFocus() {
        QSignalSpy began(m_editor.get(), &RichTextEditor::editingBegan);
        QTest::keyClicks(m_editor->textView(), QStringLiteral("ab"));
        QCOMPARE(began.count(), 1);
        m_editor->setText(QStringLiteral("outside"));
        QCOMPARE(began.count(), 1);
    }

    // A line of 20,000 letters without a space, then a short line.
    static QString longLineNote() {
        // The letters cycle a to z, so the line has no space where it could wrap by words.
        QString line;
        for (int i = 0; i < 20000; ++i)
            line += QLatin1Char('a' + char(i % 26));
        return line + QStringLiteral("\nend");
    }

    void aVeryLongLineIsShownInPiecesAndGivenBackWhole() {
        const QString note = longLineNote();
        m_editor->setText(note);
        QTextDocument* document = m_editor->textView()->document();
        // A 20,000 character line must be split into several blocks by the view.
        QVERIFY(document->blockCount() > 3); // pieces, not one paragraph of 20,000 characters
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
            QVERIFY(block.length() <= 4097);
        // extract gives back the note without the soft breaks, both for the whole document and for
        // the range up to its last character.
        QCOMPARE(MarkdownPictureCodec::extract(*document), note);
        QCOMPARE(MarkdownPictureCodec::extract(*document, 0, document->characterCount() - 1), note);
    }

    void editsAroundThePiecesOfALongLine_data() {
        QTest::addColumn<QString>("edit");
        QTest::newRow("typing at a piece's start") << QStringLiteral("type");
        QTest::newRow("Backspace at a piece's start") << QStringLiteral("backspace");
        QTest::newRow("Delete at a piece's end") << QStringLiteral("delete");
        QTest::newRow("Return at a piece's start") << QStringLiteral("return");
        QTest::newRow("Return then Backspace") << QStringLiteral("return backspace");
        QTest::newRow("a selection over two pieces deleted") << QStringLiteral("cut across");
        QTest::newRow("a selection over pieces replaced by a paste") << QStringLiteral("paste across");
        QTest::newRow("a selection over pieces copied") << QStringLiteral("copy across");
    }
    // Puts the caret at the start of the second piece, performs one edit, applies the same edit to
    // the note string and expects the editor's text to match it. Sizes are compared first so that
    // a stray soft break shows up as a size mismatch.
    void editsAroundThePiecesOfALongLine() {
        QFETCH(QString, edit);
        QString note = longLineNote();
        m_editor->setText(note);
        QTextEdit* view = m_editor->textView();
        // The second block is the first piece's continuation, not a line of the note.
        const QTextBlock second = view->document()->begin().next();
        const int pieceStart = second.position();
        // The same place in the note text: the soft break before the piece is no character of it.
        const int textStart = pieceStart - 1;
        QTextCursor caret(view->document());
        caret.setPosition(pieceStart);
        view->setTextCursor(caret);

        if (edit == QLatin1String("type")) {
            QTest::keyClicks(view, QStringLiteral("xy"));
            note.insert(textStart, QStringLiteral("xy"));
        } else if (edit == QLatin1String("backspace")) {
            QTest::keyClick(view, Qt::Key_Backspace);
            // Backspace at a piece's start removes the real character before the soft break, not
            // the break itself.
            note.remove(textStart - 1, 1);
        } else if (edit == QLatin1String("delete")) {
            // pieceStart - 1 is the end of the first piece, just before the soft break. Delete
            // there removes the note character that follows it.
            caret.setPosition(pieceStart - 1);
            view->setTextCursor(caret);
            QTest::keyClick(view, Qt::Key_Delete);
            note.remove(textStart, 1);
        } else if (edit.startsWith(QLatin1String("return"))) {
            QTest::keyClick(view, Qt::Key_Return);
            // A real line break typed at the soft break's place enters the note at textStart; a
            // Backspace right after takes it out again.
            note.insert(textStart, u'\n');
            if (edit.endsWith(QLatin1String("backspace"))) {
                QTest::keyClick(view, Qt::Key_Backspace);
                note.remove(textStart, 1);
            }
        } else {
            // The selection runs 10 positions on each side of the piece start, 20 document
            // positions in all. One of them is the soft break, so it covers 19 note characters
            // starting at textStart - 9, which equals pieceStart - 10.
            caret.setPosition(pieceStart - 10);
            caret.setPosition(pieceStart + 10, QTextCursor::KeepAnchor);
            view->setTextCursor(caret);
            if (edit == QLatin1String("copy across")) {
                QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
                QCOMPARE(QGuiApplication::clipboard()->text(), note.mid(textStart - 9, 19));
            } else if (edit == QLatin1String("cut across")) {
                QTest::keyClick(view, Qt::Key_Backspace);
                note.remove(textStart - 9, 19);
            } else {
                QGuiApplication::clipboard()->setText(QStringLiteral("P\nQ"));
                QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
                // The paste replaces the 19 selected note characters with the pasted three, line
                // break included.
                note.replace(textStart - 9, 19, QStringLiteral("P\nQ"));
            }
        }
        QCOMPARE(m_editor->text().size(), note.size());
        QCOMPARE(m_editor->text(), note);
    }

    void aPastedLongLineIsShownInPiecesToo() {
        const QString note = longLineNote();
        QGuiApplication::clipboard()->setText(note);
        QTest::keyClick(m_editor->textView(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(m_editor->text(), note);
        // The view keeps taking the paste in after text() already holds it whole, so the block
        // count is checked only when that work is done.
        QTRY_VERIFY(!static_cast<EditorTextView*>(m_editor->textView())->isPasteInFlight());
        QVERIFY(m_editor->textView()->document()->blockCount() > 3);
        // One undo removes the whole paste, however many pieces it went in.
        QTest::keyClick(m_editor->textView(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(m_editor->text(), QString());
    }

    // A paste never holds up the interface: the clipboard's text is read off the interface thread
    // and goes into the view in pieces; one over the largest paste is refused with a notice.
    void pasteOfATextOfAnySize_data() {
        QTest::addColumn<qsizetype>("length");
        QTest::addColumn<bool>("answering");
        QTest::addColumn<bool>("inserted");
        QTest::addColumn<QString>("notice");
        QTest::newRow("a paragraph") << qsizetype(300) << true << true << QString();
        QTest::newRow("2 MB") << qsizetype(2'000'000) << true << true << QString();
        QTest::newRow("the largest paste") << EditorTextView::largestPaste << true << true << QString();
        QTest::newRow("one character more")
            << EditorTextView::largestPaste + 1 << true << false
            << QStringLiteral(
                   "The copied text (4 MB) was not pasted: a note takes up to 4 MB of text at once. "
                   "It is still on the clipboard, but too large for the clipboard history");
        QTest::newRow("50 MB") << qsizetype(50'000'000) << true << false
                               << QStringLiteral(
                                      "The copied text (50 MB) was not pasted: a note takes up to 4 MB "
                                      "of text at once. It is still on the clipboard, but too large for "
                                      "the clipboard history");
        QTest::newRow("an owner that does not answer")
            << qsizetype(300) << false << false
            << QStringLiteral("Nothing was pasted: the program that holds the clipboard did not hand its "
                              "text over in time");
    }
    void pasteOfATextOfAnySize() {
        QFETCH(qsizetype, length);
        QFETCH(bool, answering);
        QFETCH(bool, inserted);
        QFETCH(QString, notice);
        // Clears notices left by earlier rows, so only this paste's notice is compared.
        StorageNotices::shared().takePending();
        FakePasteboard pasteboard;
        m_editor->setPasteboard(&pasteboard);
        QTest::keyClicks(m_editor->textView(), QStringLiteral("typed "));
        // A line break at every 80th position (indexes 79, 159 and so on) makes 79-letter lines.
        QString text(length, QChar(u'w'));
        for (qsizetype i = 79; i < length; i += 80)
            text[i] = u'\n';
        // The toolkit's clipboard only starts the paste; its text is read through the pasteboard.
        QGuiApplication::clipboard()->setText(QStringLiteral("another program's text"));
        pasteboard.copyText(text);
        // When not answering, the owner never hands the text over. That row expects no insertion
        // and the timeout notice.
        pasteboard.answering = answering;
        pasteboard.holdReads = true;
        QTest::keyClick(m_editor->textView(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(m_editor->text(), QStringLiteral("typed "));
        // Ctrl+V only starts one held read; the text stays as typed until that read is delivered.
        QCOMPARE(pasteboard.pendingReadCount(), 1);
        // Typing goes on while the text is on its way, and the paste lands at the caret.
        QTest::keyClicks(m_editor->textView(), QStringLiteral("on "));
        pasteboard.deliverReads();
        // A long text goes into the view in pieces; the editor's text holds it whole at once.
        QCOMPARE(m_editor->text(), QStringLiteral("typed on ") + (inserted ? text : QString()));
        // Large pastes can take long to go in, hence the two-minute limit.
        QTRY_COMPARE_WITH_TIMEOUT(static_cast<EditorTextView*>(m_editor->textView())->isPasteInFlight(),
                                  false, 120'000);
        QCOMPARE(m_editor->text(), QStringLiteral("typed on ") + (inserted ? text : QString()));
        // takePending returns and clears the notices raised, expected to be at most this row's
        // single notice, word for word.
        QCOMPARE(StorageNotices::shared().takePending(),
                 notice.isEmpty() ? QStringList() : QStringList{notice});
    }

    // A log with lines of every kind: short ones, one far longer than a paragraph the view shows
    // whole, and letters outside the basic plane.
    static QString logText(qsizetype length) {
        QString text;
        for (int line = 0; text.size() < length; ++line) {
            if (line == 40)
                text += QString(30'000, QChar(u'x')) + QStringLiteral("\n");
            else if (line % 7 == 0)
                text += QStringLiteral("%1 Größe 東京 😀 #tag\n").arg(line);
            else
                text += QStringLiteral("%1 request served in %2 ms\n").arg(line).arg(line % 1000);
        }
        return text;
    }

    // A long paste is the editor's text at once (the draft takes it in one change, however many
    // pieces the view takes it in), words typed meanwhile follow it, and the view never shows a
    // paragraph longer than it lays out at once.
    void aLongPasteIsTheTextAtOnceWhileTheViewTakesItIn() {
        auto* view = static_cast<EditorTextView*>(m_editor->textView());
        QTest::keyClicks(view, QStringLiteral("typed "));
        // Counted from after "typed ", so only the paste and the later keystrokes are counted.
        QSignalSpy edited(m_editor.get(), &RichTextEditor::textEdited);
        const QString log = logText(400'000);
        QGuiApplication::clipboard()->setText(log);
        QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
        // Right after Ctrl+V the paste is still going in, yet text() already holds all of it; the
        // document holds less than the log so far.
        QVERIFY(view->isPasteInFlight());
        QCOMPARE(m_editor->text(), QStringLiteral("typed ") + log);
        QCOMPARE(edited.count(), 1);
        QVERIFY(view->document()->characterCount() < log.size());
        QCoreApplication::processEvents();
        QTest::keyClicks(view, QStringLiteral("after"));
        QCOMPARE(m_editor->text(), QStringLiteral("typed ") + log + QStringLiteral("after"));
        QTRY_VERIFY_WITH_TIMEOUT(!view->isPasteInFlight(), 60'000);
        // One textEdited for the paste and one for each of the five letters of "after".
        QCOMPARE(edited.count(), 1 + 5);
        QCOMPARE(m_editor->text(), QStringLiteral("typed ") + log + QStringLiteral("after"));
        // No block may exceed the view's longest paragraph plus its separator, including the
        // 30,000 character line.
        for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next())
            QVERIFY2(block.length() <= SoftLineBreaks::longestParagraph + 1,
                     qPrintable(QString::number(block.length())));
        // A copy of all of it is the text, without the view's pieces.
        view->selectAll();
        view->copy();
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("typed ") + log + QStringLiteral("after"));
    }

    // A long paste is one undo step however many pieces it goes in, also when its first piece holds
    // a picture link (which the editor turns into the picture as it comes): one Ctrl+Z takes all
    // of it back, one Ctrl+Shift+Z brings all of it again.
    void aLongPasteIsOneUndoStep_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::newRow("plain text") << QString() << QString();
        QTest::newRow("a picture link first")
            << QStringLiteral("![image](/nowhere/picture.png)\n") << QString();
        QTest::newRow("a picture link inside the first line")
            << QStringLiteral("See ![chart](file:///nowhere/chart.png) below\n") << QString();
        QTest::newRow("a picture link last") << QString() << QStringLiteral("![image](/nowhere/last.png)");
    }
    // Pastes about 200,000 characters with an optional picture link at its start or end. It then
    // expects one Ctrl+Z to give back the text from before the paste, and one Ctrl+Shift+Z to give
    // back text of the pasted size.
    void aLongPasteIsOneUndoStep() {
        QFETCH(QString, start);
        QFETCH(QString, end);
        auto* view = static_cast<EditorTextView*>(m_editor->textView());
        QTest::keyClicks(view, QStringLiteral("typed "));
        const QString before = m_editor->text();
        QString text = start;
        while (text.size() < 200'000)
            text += QStringLiteral("a line of a long paste, long enough to take many pieces\n");
        text += end;
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(!view->isPasteInFlight(), 60'000);
        // The link is turned into the picture once the edit is complete.
        QCoreApplication::processEvents();
        const QString pasted = m_editor->text();
        // Allows some slack under the full 200,000 pasted characters.
        QVERIFY(pasted.size() > before.size() + 190'000);
        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
        QCoreApplication::processEvents();
        QCOMPARE(m_editor->text(), before);
        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        // After redo, and after the deferred conversion has run, the size is compared, not the
        // text.
        QCoreApplication::processEvents();
        QCOMPARE(m_editor->text().size(), pasted.size());
    }

    // Undone while it goes in, the whole paste goes, and the rest does not come in later; the
    // editor closed meanwhile leaves nothing running.
    void aLongPasteUndoneOrClosedWhileItGoesIn() {
        // The 600,000 character log is long enough that two turns of the event loop leave the
        // paste still going in.
        auto* view = static_cast<EditorTextView*>(m_editor->textView());
        QTest::keyClicks(view, QStringLiteral("kept"));
        QGuiApplication::clipboard()->setText(logText(600'000));
        QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QVERIFY(view->isPasteInFlight());
        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(m_editor->text(), QStringLiteral("kept"));
        QVERIFY(!view->isPasteInFlight());
        // Waits to see that no left-over pieces arrive after the undo, neither in the note nor in
        // the view.
        QTest::qWait(200);
        QCOMPARE(m_editor->text(), QStringLiteral("kept"));
        QCOMPARE(view->toPlainText(), QStringLiteral("kept"));

        QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
        QVERIFY(view->isPasteInFlight());
        // Destroying the editor while a paste is going in must leave nothing queued that would
        // touch it; the wait lets any such work run.
        m_editor.reset();
        QTest::qWait(50);
    }

private:
    // Holds the files and notification center for one test; recreated in init.
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<RichTextEditor> m_editor;
    // Path of the saved green picture, used in links and as image data.
    QString m_picture;
};

QTEST_MAIN(RichTextEditorTest)
#include "tst_RichTextEditor.moc"
