/*
 * Keeps the screenshot page's state on top of the manager. The body follows the manager's enabled
 * state and its list. Each touched card gets a RowSwipe gesture, created on press and dropped once
 * it is back at rest. The preview is either the first expanded card or one opened from the keys.
 * Pointer input runs press, move, then release or cancel, and release turns the gesture's outcome
 * into a delete, a pin toggle or a copy-and-close. Signals tell the view which card, preview or
 * body to redraw, and housekeep prunes any state left for screenshots that drop out of the list.
 */
#include "Features/Overlay/Screenshots/ScreenshotPageModel.h"

#include "Features/Overlay/Screenshots/RelativeTime.h"
#include "Features/Overlay/Shared/SpokenRow.h"
#include "Platform/Clock.h"
#include "Platform/NotificationCenter.h"
#include "Services/Hotkey/ShortcutStore.h"
#include "Services/Screenshot/ScreenshotManager.h"
#include "Views/Gestures/RowSwipe.h"

#include <QMimeData>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <cmath>

ScreenshotPageModel::ScreenshotPageModel(Dependencies dependencies, std::function<void()> onClose,
                                         QObject* parent)
    : QObject(parent), m_deps(dependencies), m_onClose(std::move(onClose)) {
    // The first page shown asks for a folder that capture cannot list yet.
    m_deps.manager.activate();
    // Caches the current body so refreshBody emits bodyChanged only on a real change, such as Grid
    // to Empty when the last screenshot goes, and not on every list change.
    m_body = body();
    const auto refreshBody = [this] {
        const Body now = body();
        if (now == m_body)
            return;
        m_body = now;
        Q_EMIT bodyChanged();
    };
    connect(&m_deps.manager, &ScreenshotManager::enabledChanged, this, refreshBody);
    // Housekeeping runs before the signals, so listeners never see card, hover or preview state
    // for a screenshot that is no longer listed.
    connect(&m_deps.manager, &ScreenshotManager::screenshotsChanged, this, [this, refreshBody] {
        housekeep();
        refreshBody();
        Q_EMIT screenshotsChanged();
    });
}

ScreenshotPageModel::~ScreenshotPageModel() = default;

// Disabled wins over everything; otherwise an empty list gives Empty and any item gives Grid.
ScreenshotPageModel::Body ScreenshotPageModel::body() const {
    if (!m_deps.manager.isEnabled())
        return Body::Disabled;
    return m_deps.manager.screenshots().isEmpty() ? Body::Empty : Body::Grid;
}

const QList<ScreenshotItem>& ScreenshotPageModel::screenshots() const {
    return m_deps.manager.screenshots();
}

std::optional<ScreenshotItem> ScreenshotPageModel::item(const QUuid& id) const {
    return m_deps.manager.item(id);
}

// An equal index is ignored, so hoveredIndexChanged fires only on a real change.
void ScreenshotPageModel::setHoveredIndex(int index) {
    if (index == m_hoveredIndex)
        return;
    m_hoveredIndex = index;
    Q_EMIT hoveredIndexChanged(index);
}

// A card with no gesture is at rest, so this and the readers below answer 0 or false for it.
double ScreenshotPageModel::offset(const QUuid& id) const {
    const RowSwipe* swipe = findCard(id);
    return swipe ? swipe->gesture().offset() : 0.0;
}

double ScreenshotPageModel::drawnOffset(const QUuid& id) const {
    const RowSwipe* swipe = findCard(id);
    return swipe ? swipe->offset() : 0.0;
}

bool ScreenshotPageModel::isExpanded(const QUuid& id) const {
    const RowSwipe* swipe = findCard(id);
    return swipe && swipe->isExpanded();
}

double ScreenshotPageModel::deleteRevealOpacity(const QUuid& id) const {
    const RowSwipe* swipe = findCard(id);
    return swipe ? swipe->gesture().rightLabelOpacity() : 0.0;
}

double ScreenshotPageModel::pinRevealOpacity(const QUuid& id) const {
    const RowSwipe* swipe = findCard(id);
    return swipe ? swipe->gesture().leftLabelOpacity() : 0.0;
}

std::optional<QUuid> ScreenshotPageModel::previewId() const {
    // Walks in list order, so with several expanded cards the first one listed wins; a key preview
    // counts only while its id is still listed.
    for (const ScreenshotItem& each : screenshots()) {
        if (isExpanded(each.id) || each.id == m_keyPreview)
            return each.id;
    }
    return std::nullopt;
}

RowSwipe* ScreenshotPageModel::findCard(const QUuid& id) const {
    return m_cards.value(id).get();
}

RowSwipe& ScreenshotPageModel::card(const QUuid& id) {
    // The gesture is created lazily. A press on a card that is still springing back reuses its
    // gesture and keeps the animation going.
    if (RowSwipe* existing = findCard(id))
        return *existing;
    auto swipe = std::make_shared<RowSwipe>(SwipeGesture::screenshotCard(), m_deps.clock);
    connect(swipe.get(), &RowSwipe::offsetChanged, this, [this, id] { Q_EMIT cardChanged(id); });
    // Only the hold opens the preview (with the spring); what closes it says how itself.
    connect(swipe.get(), &RowSwipe::expandedChanged, this, [this, id](bool expanded) {
        Q_EMIT cardChanged(id);
        if (expanded)
            Q_EMIT previewChanged(true);
    });
    // Back at rest: the card's state goes, unless a new press has begun. On the next turn, so
    // the gesture is not destroyed inside its own signal.
    connect(
        swipe.get(), &RowSwipe::settled, this,
        [this, id] {
            // Looked up again because the card may have been dropped or replaced before the queued
            // call runs; a card that was pressed again or is settling anew is kept.
            const RowSwipe* settled = findCard(id);
            if (settled && !settled->isPressed() && !settled->isSettling())
                dropCard(id);
        },
        Qt::QueuedConnection);
    m_cards.insert(id, swipe);
    return *swipe;
}

void ScreenshotPageModel::press(const QUuid& id) {
    // A press on an id the manager no longer lists is ignored, so no gesture is made for it.
    if (!item(id))
        return;
    // The pointer takes over from a preview the keys opened.
    if (!m_keyPreview.isNull()) {
        m_keyPreview = QUuid();
        Q_EMIT previewChanged(false);
    }
    card(id).press();
    Q_EMIT cardChanged(id);
}

void ScreenshotPageModel::move(const QUuid& id, QPointF translation) {
    RowSwipe* swipe = findCard(id);
    // A move without a prior press finds no gesture and does nothing.
    if (!swipe)
        return;
    const bool wasExpanded = swipe->isExpanded();
    swipe->move(translation);
    if (wasExpanded && !swipe->isExpanded())
        Q_EMIT previewChanged(false); // a move closes the preview at once
}

void ScreenshotPageModel::release(const QUuid& id, QPointF translation) {
    // Copied out of the map so the gesture stays alive after dropCard takes it out.
    const std::shared_ptr<RowSwipe> swipe = m_cards.value(id);
    if (!swipe)
        return;
    const bool wasExpanded = swipe->isExpanded();
    // The outcome is taken before the card is dropped. The manager is called only after the
    // signals, so its list change sees the card already settled or gone.
    const SwipeGesture::Outcome outcome = swipe->release(translation);
    // A card springing back keeps its state until it is at rest.
    if (!swipe->isSettling())
        dropCard(id);
    // Releasing a held card closes its preview with the animation.
    if (wasExpanded)
        Q_EMIT previewChanged(true);
    Q_EMIT cardChanged(id);
    // Right deletes and Left toggles the pin, matching the red and green reveal halves.
    switch (outcome) {
    case SwipeGesture::Outcome::Right:
        m_deps.manager.deleteScreenshot(id);
        return;
    case SwipeGesture::Outcome::Left:
        m_deps.manager.togglePin(id);
        return;
    case SwipeGesture::Outcome::Tap:
        click(id); // may close the page: nothing may follow
        return;
    case SwipeGesture::Outcome::None:
        return;
    }
}

void ScreenshotPageModel::click(const QUuid& id) {
    // Copies, announces the copy, then closes the page; onClose comes last.
    m_deps.manager.copyToClipboard(id);
    m_deps.notifications.post(QLatin1String(NotificationName::overlayShowCopiedToast));
    if (m_onClose)
        m_onClose();
}

void ScreenshotPageModel::cancel(const QUuid& id) {
    // Unknown cards are ignored. The preview flag is read before dropping because dropCard takes
    // the expanded state away with the gesture.
    if (!findCard(id))
        return;
    const bool hadPreview = isExpanded(id);
    dropCard(id);
    if (hadPreview)
        Q_EMIT previewChanged(false);
    Q_EMIT cardChanged(id);
}

void ScreenshotPageModel::closePreview() {
    const std::optional<QUuid> shown = previewId();
    if (!shown)
        return;
    // A key preview closes by clearing its id; a held one closes by cancelling its card's gesture.
    if (*shown == m_keyPreview) {
        m_keyPreview = QUuid();
        Q_EMIT previewChanged(true);
        return;
    }
    cancel(*shown);
}

bool ScreenshotPageModel::handleCardKey(const QUuid& id, int key, Qt::KeyboardModifiers modifiers) {
    if (!m_keyPreview.isNull()) {
        // As letting go of a held card closes its preview; the key does nothing more.
        if (!ShortcutStore::isModifierKey(key))
            closePreview();
        return true;
    }
    if (!item(id))
        return false;
    if (RowActions::isMenuKey(key, modifiers)) {
        Q_EMIT actionsRequested(id);
        return true;
    }
    // The keypad modifier is masked out so that keypad Enter counts as plain; any other modifier,
    // such as Shift+Space, leaves the key untaken.
    const bool plain = (modifiers & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
        click(id); // may close the page: nothing may follow
        return true;
    }
    return false;
}

QList<RowAction> ScreenshotPageModel::cardActions(const QUuid& id) {
    const std::optional<ScreenshotItem> shown = item(id);
    if (!shown)
        return {};
    // Each action captures only the id and runs against the manager when chosen; the pin label is
    // chosen from the item as it is now.
    return {{QStringLiteral("Preview"), [this, id] { showPreview(id); }},
            {shown->isPinned ? QStringLiteral("Unpin") : QStringLiteral("Pin"),
             [this, id] { m_deps.manager.togglePin(id); }},
            {QStringLiteral("Delete"), [this, id] { m_deps.manager.deleteScreenshot(id); }}};
}

void ScreenshotPageModel::showPreview(const QUuid& id) {
    // Does nothing while any preview shows, whether held or from the keys, so only one preview
    // exists at a time.
    if (!item(id) || previewId())
        return;
    m_keyPreview = id;
    Q_EMIT previewChanged(true);
}

void ScreenshotPageModel::dropCard(const QUuid& id) {
    // Takes the gesture out of the map, detaches its signals from this model so no late offset or
    // settled signal reaches the lambdas, then cancels it.
    const std::shared_ptr<RowSwipe> swipe = m_cards.take(id);
    if (swipe) {
        swipe->disconnect(this);
        swipe->cancel(); // stops its hold timer
    }
}

void ScreenshotPageModel::housekeep() {
    QSet<QUuid> listed;
    for (const ScreenshotItem& each : screenshots())
        listed.insert(each.id);
    // Snapshot of the preview before pruning, so previewChanged fires only if pruning changed it.
    const std::optional<QUuid> before = previewId();
    // Keys are copied first because dropCard removes entries during the loop.
    const QList<QUuid> touched = m_cards.keys();
    for (const QUuid& id : touched) {
        if (!listed.contains(id))
            dropCard(id);
    }
    if (!listed.contains(m_keyPreview))
        m_keyPreview = QUuid();
    // A hover index past the new end resets to none; for example, index 5 after the list shrank to
    // 5 items.
    if (m_hoveredIndex >= screenshots().size())
        setHoveredIndex(-1);
    if (previewId() != before)
        Q_EMIT previewChanged(false);
}

void ScreenshotPageModel::leave() {
    // Read before clearing, because previewId depends on the key preview and the gestures.
    const bool hadPreview = previewId().has_value();
    m_keyPreview = QUuid();
    const QList<QUuid> touched = m_cards.keys();
    for (const QUuid& id : touched)
        dropCard(id);
    setHoveredIndex(-1);
    if (hadPreview)
        Q_EMIT previewChanged(false);
}

bool ScreenshotPageModel::startsDragOut(QPointF translation) {
    // The vertical part must dominate and reach dragOutDistance: (3, 12) starts a drag out, while
    // (12, 12) and (2, 9) do not.
    return std::abs(translation.y()) > std::abs(translation.x()) &&
           std::abs(translation.y()) >= dragOutDistance;
}

QMimeData* ScreenshotPageModel::dragData(const QUuid& id) const {
    const std::optional<ScreenshotItem> picture = item(id);
    if (!picture)
        return nullptr;
    // A new QMimeData with no parent, handed to the caller.
    auto* data = new QMimeData;
    data->setData(QStringLiteral("image/png"), picture->png);
    const QString file = m_deps.manager.temporaryFile(id);
    // When the manager gives no temporary file, no URL is added; the PNG bytes are still offered.
    if (!file.isEmpty())
        data->setUrls({QUrl::fromLocalFile(file)});
    return data;
}

QString ScreenshotPageModel::timeText(const ScreenshotItem& item) const {
    // Relative to the clock's current time, so the same item reads differently as time passes.
    return RelativeTime::abbreviated(item.timestamp, m_deps.clock.now());
}

QString ScreenshotPageModel::spokenName(const ScreenshotItem& item) const {
    // For example, a 1920 by 1080 picture becomes "Screenshot, 1920 × 1080", and the time and pin
    // state are added after it.
    const QString picture =
        QStringLiteral("Screenshot, %1 × %2").arg(item.pixelSize.width()).arg(item.pixelSize.height());
    return SpokenRow::name(picture, timeText(item), item.isPinned);
}
