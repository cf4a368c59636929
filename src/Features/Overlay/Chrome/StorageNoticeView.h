#pragma once

#include <QLabel>
#include <QList>

#include <utility>

class StorageNotices;

// A short line across the bottom of the panel telling what went wrong with Brimwell's files (a
// save that failed, a file kept aside and where). Notices are taken only while the panel is on
// screen, so a root view made ahead in the hidden panel, or dropped unseen, loses none; each stays
// until the panel is next hidden, or until it is clicked.
class StorageNoticeView : public QLabel {
    Q_OBJECT
public:
    static constexpr int sideInset = 12;
    static constexpr int bottomInset = 36;

    StorageNoticeView(StorageNotices& notices, bool darkScheme, QWidget* parent);
    ~StorageNoticeView() override;

    // Lays the line out along the bottom of its parent.
    void place();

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
