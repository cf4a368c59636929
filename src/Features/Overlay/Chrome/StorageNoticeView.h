#pragma once

#include <QLabel>
#include <QList>
#include <QMargins>

#include <utility>

class StorageNotices;

// A short line across the bottom of the panel telling what went wrong with Brimwell's files (a
// save that failed, a file kept aside and where). It takes its own room under the page, which
// gives up that much height while it is shown, so it never covers a row or the footer. Notices are taken only while the panel is on
// screen, so a root view made ahead in the hidden panel, or dropped unseen, loses none; each stays
// until the panel is next hidden, or until it is clicked.
class StorageNoticeView : public QLabel {
    Q_OBJECT
public:
    // Between the capsule and the glass's edges, and above it.
    static constexpr int sideInset = 12;
    static constexpr int bottomInset = 10;
    static constexpr int topInset = 4;
    // Around the text: the insets and the capsule's own room.
    static constexpr QMargins padding{sideInset + 12, topInset + 8, sideInset + 12, bottomInset + 8};

    StorageNoticeView(StorageNotices& notices, bool darkScheme, QWidget* parent);
    ~StorageNoticeView() override;

    // Its height follows its width, but the panel's height does not: the page gives up the room.
    bool hasHeightForWidth() const override { return false; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void showPending();

    StorageNotices& m_notices;
    QList<std::pair<QString, QString>> m_shown; // each notice on screen: its topic, its sentence
    bool m_darkScheme;
};
