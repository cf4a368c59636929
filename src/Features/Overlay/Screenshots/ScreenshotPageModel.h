#pragma once

#include "Features/Overlay/Shared/RowActions.h"
#include "Services/Screenshot/ScreenshotItem.h"

#include <QHash>
#include <QObject>
#include <QPointF>

#include <functional>
#include <memory>
#include <optional>

class Clock;
class NotificationCenter;
class QMimeData;
class ScreenshotManager;
class RowSwipe;

// What the screenshot history page shows and how its cards answer the pointer, without a
// screen: the body for the manager's state, the cards in display order, each card's press, hold,
// swipe and click, the one preview, and the data a card offers when dragged out of the panel.
// The widgets only paint this and feed it pointer positions.
class ScreenshotPageModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(Body body READ body NOTIFY bodyChanged)

public:
    enum class Body {
        Disabled, // "Screenshot History is disabled"
        Empty,    // "No screenshots yet"
        Grid,
    };
    Q_ENUM(Body)

    static constexpr double swipeThreshold = 48.0;
    // A mostly vertical drag this long carries the picture out of the panel instead.
    static constexpr double dragOutDistance = 10.0;

    struct Dependencies {
        ScreenshotManager& manager;
        Clock& clock;
        NotificationCenter& notifications;
    };

    ScreenshotPageModel(Dependencies dependencies, std::function<void()> onClose, QObject* parent = nullptr);
    ~ScreenshotPageModel() override;

    Body body() const;
    const QList<ScreenshotItem>& screenshots() const;
    std::optional<ScreenshotItem> item(const QUuid& id) const;

    // The card under the pointer (-1: none), by position in the displayed list.
    int hoveredIndex() const { return m_hoveredIndex; }
    void setHoveredIndex(int index);

    // How far the pointer pushes the card sideways: 0 once it is released.
    double offset(const QUuid& id) const;
    // Where the card is drawn: with the pointer, then springing back to rest after a release.
    double drawnOffset(const QUuid& id) const;
    bool isExpanded(const QUuid& id) const;
    // Opacity of the red delete half (card pushed right) and the green pin half (pushed left).
    double deleteRevealOpacity(const QUuid& id) const;
    double pinRevealOpacity(const QUuid& id) const;
    // The card whose large preview shows: the first in list order that is expanded.
    std::optional<QUuid> previewId() const;

    // The pointer on a card; translation is measured from where it went down.
    void press(const QUuid& id);
    void move(const QUuid& id, QPointF translation);
    void release(const QUuid& id, QPointF translation);
    // The gesture ended without an outcome (the card started a drag out, or lost the pointer).
    void cancel(const QUuid& id);
    // A click on the dark backdrop of the preview.
    void closePreview();

    // The keys on a card: Return or Space does what a click does; the context-menu key or
    // Shift+F10 asks for its actions (cardActions). While a preview opened from the keys shows,
    // any key closes it. True when the key was taken.
    bool handleCardKey(const QUuid& id, int key, Qt::KeyboardModifiers modifiers);
    // A card's swipes and its hold, as the keyboard offers them: "Preview", "Pin" ("Unpin" for a
    // pinned screenshot) and "Delete".
    QList<RowAction> cardActions(const QUuid& id);
    // The large preview of the card, opened from the keys as a hold opens it, until the next key.
    void showPreview(const QUuid& id);
    // Whether the preview shown was opened from the keys.
    bool isPreviewFromKeys() const { return !m_keyPreview.isNull(); }
    // The page went away: every pending hold timer stops and all card state is dropped.
    void leave();

    // Whether this move hands the card to a drag out of the panel.
    static bool startsDragOut(QPointF translation);
    // The picture and a file URL of a temporary PNG of it (file managers take files), or null.
    QMimeData* dragData(const QUuid& id) const;

    QString timeText(const ScreenshotItem& item) const;
    // What a screen reader says of the item's card: a screenshot of its size, when it was taken,
    // and whether it is pinned.
    QString spokenName(const ScreenshotItem& item) const;

Q_SIGNALS:
    void bodyChanged();
    void screenshotsChanged();
    void cardChanged(const QUuid& id);
    // The preview opened or closed; animated when the hold or a release did it.
    void previewChanged(bool animated);
    // The keys asked for the card's actions (cardActions).
    void actionsRequested(const QUuid& id);
    void hoveredIndexChanged(int index);

private:
    RowSwipe& card(const QUuid& id);
    RowSwipe* findCard(const QUuid& id) const;
    void dropCard(const QUuid& id);
    void housekeep();
    void click(const QUuid& id);

    Dependencies m_deps;
    std::function<void()> m_onClose;
    // The gesture of each card being touched or springing back; none for a card at rest.
    QHash<QUuid, std::shared_ptr<RowSwipe>> m_cards;
    int m_hoveredIndex = -1;
    Body m_body = Body::Empty;
    QUuid m_keyPreview; // the card whose preview the keys opened
};
