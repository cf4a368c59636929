#include "Features/Overlay/Screenshots/ScreenshotPageModel.h"

#include "Features/Overlay/Screenshots/RelativeTime.h"
#include "Platform/Clock.h"
#include "Platform/NotificationCenter.h"
#include "Services/Screenshot/ScreenshotManager.h"

#include <QMimeData>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <cmath>

ScreenshotPageModel::ScreenshotPageModel(Dependencies dependencies, std::function<void()> onClose,
                                         QObject* parent)
    : QObject(parent), m_deps(dependencies), m_onClose(std::move(onClose)) {
    // Showing the page is what starts capture, the first time.
    m_deps.manager.activate();
    m_body = body();
    const auto refreshBody = [this] {
        const Body now = body();
        if (now == m_body)
            return;
        m_body = now;
        Q_EMIT bodyChanged();
    };
    connect(&m_deps.manager, &ScreenshotManager::enabledChanged, this, refreshBody);
    connect(&m_deps.manager, &ScreenshotManager::screenshotsChanged, this, [this, refreshBody] {
        housekeep();
        refreshBody();
        Q_EMIT screenshotsChanged();
    });
}

ScreenshotPageModel::~ScreenshotPageModel() = default;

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

void ScreenshotPageModel::setHoveredIndex(int index) {
    if (index == m_hoveredIndex)
        return;
    m_hoveredIndex = index;
    Q_EMIT hoveredIndexChanged(index);
}

double ScreenshotPageModel::offset(const QUuid& id) const {
    const auto found = m_cards.constFind(id);
    return found == m_cards.cend() ? 0.0 : (*found)->gesture.offset();
}

bool ScreenshotPageModel::isExpanded(const QUuid& id) const {
    const auto found = m_cards.constFind(id);
    return found != m_cards.cend() && (*found)->gesture.isExpanded();
}

double ScreenshotPageModel::deleteRevealOpacity(const QUuid& id) const {
    const double pushed = offset(id);
    return pushed > 0.0 ? std::min(pushed / swipeThreshold, 1.0) : 0.0;
}

double ScreenshotPageModel::pinRevealOpacity(const QUuid& id) const {
    const double pushed = offset(id);
    return pushed < 0.0 ? std::min(-pushed / swipeThreshold, 1.0) : 0.0;
}

std::optional<QUuid> ScreenshotPageModel::previewId() const {
    for (const ScreenshotItem& each : screenshots()) {
        if (isExpanded(each.id))
            return each.id;
    }
    return std::nullopt;
}

ScreenshotPageModel::Card& ScreenshotPageModel::card(const QUuid& id) {
    auto found = m_cards.find(id);
    if (found == m_cards.end()) {
        auto state = std::make_shared<Card>();
        state->holdTimer = m_deps.clock.createTimer();
        connect(state->holdTimer.get(), &Timer::timeout, this, [this, id] {
            const auto held = m_cards.constFind(id);
            if (held == m_cards.cend() || !(*held)->gesture.holdElapsed())
                return;
            Q_EMIT cardChanged(id);
            Q_EMIT previewChanged(true);
        });
        found = m_cards.insert(id, state);
    }
    return **found;
}

void ScreenshotPageModel::applyStep(const QUuid& id, Card& state, const SwipeGesture::Step& step) {
    if (step.stopHoldTimer)
        state.holdTimer->stop();
    if (step.startHoldTimer)
        state.holdTimer->start(qRound(state.gesture.rules().holdDuration * 1000.0));
    if (step.collapse) {
        Q_EMIT previewChanged(false); // a move closes the preview at once
    }
    Q_EMIT cardChanged(id);
}

void ScreenshotPageModel::press(const QUuid& id) {
    if (!item(id))
        return;
    Card& state = card(id);
    applyStep(id, state, state.gesture.press(m_deps.clock.now()));
}

void ScreenshotPageModel::move(const QUuid& id, QPointF translation) {
    const auto found = m_cards.find(id);
    if (found == m_cards.end())
        return;
    Card& state = **found;
    applyStep(id, state, state.gesture.move(translation, m_deps.clock.now()));
}

void ScreenshotPageModel::release(const QUuid& id, QPointF translation) {
    const auto found = m_cards.find(id);
    if (found == m_cards.end())
        return;
    const std::shared_ptr<Card> state = *found;
    const double lastOffset = state->gesture.offset();
    state->holdTimer->stop();
    const SwipeGesture::Release result = state->gesture.release(translation, m_deps.clock.now());
    dropCard(id);
    if (result.collapse) {
        Q_EMIT previewChanged(true);
    }
    switch (result.outcome) {
    case SwipeGesture::Outcome::Right:
        Q_EMIT cardChanged(id);
        m_deps.manager.deleteScreenshot(id);
        return;
    case SwipeGesture::Outcome::Left:
        Q_EMIT cardChanged(id);
        m_deps.manager.togglePin(id);
        return;
    case SwipeGesture::Outcome::Tap:
        Q_EMIT cardChanged(id);
        click(id);
        return;
    case SwipeGesture::Outcome::None:
        if (lastOffset != 0.0)
            Q_EMIT cardSpringsBack(id, lastOffset);
        Q_EMIT cardChanged(id);
        return;
    }
}

void ScreenshotPageModel::click(const QUuid& id) {
    m_deps.manager.copyToClipboard(id);
    m_deps.notifications.post(QLatin1String(NotificationName::overlayShowCopiedToast));
    if (m_onClose)
        m_onClose();
}

void ScreenshotPageModel::cancel(const QUuid& id) {
    if (!m_cards.contains(id))
        return;
    const bool hadPreview = isExpanded(id);
    dropCard(id);
    if (hadPreview) {
        Q_EMIT previewChanged(false);
    }
    Q_EMIT cardChanged(id);
}

void ScreenshotPageModel::closePreview() {
    const std::optional<QUuid> shown = previewId();
    if (!shown)
        return;
    cancel(*shown);
}

void ScreenshotPageModel::dropCard(const QUuid& id) {
    const auto found = m_cards.find(id);
    if (found == m_cards.end())
        return;
    (*found)->holdTimer->stop();
    m_cards.erase(found);
}

void ScreenshotPageModel::housekeep() {
    QSet<QUuid> listed;
    for (const ScreenshotItem& each : screenshots())
        listed.insert(each.id);
    const std::optional<QUuid> before = previewId();
    for (auto it = m_cards.begin(); it != m_cards.end();) {
        if (listed.contains(it.key())) {
            ++it;
            continue;
        }
        (*it)->holdTimer->stop();
        it = m_cards.erase(it);
    }
    if (m_hoveredIndex >= screenshots().size())
        setHoveredIndex(-1);
    if (previewId() != before) {
        Q_EMIT previewChanged(false);
    }
}

void ScreenshotPageModel::leave() {
    const bool hadPreview = previewId().has_value();
    for (const auto& state : std::as_const(m_cards))
        state->holdTimer->stop();
    m_cards.clear();
    setHoveredIndex(-1);
    if (hadPreview)
        Q_EMIT previewChanged(false);
}

bool ScreenshotPageModel::startsDragOut(QPointF translation) {
    return std::abs(translation.y()) > std::abs(translation.x()) &&
           std::abs(translation.y()) >= dragOutDistance;
}

QMimeData* ScreenshotPageModel::dragData(const QUuid& id) const {
    const std::optional<ScreenshotItem> picture = item(id);
    if (!picture)
        return nullptr;
    auto* data = new QMimeData;
    data->setData(QStringLiteral("image/png"), picture->png);
    const QString file = m_deps.manager.temporaryFile(id);
    if (!file.isEmpty())
        data->setUrls({QUrl::fromLocalFile(file)});
    return data;
}

QString ScreenshotPageModel::timeText(const ScreenshotItem& item) const {
    return RelativeTime::abbreviated(item.timestamp, m_deps.clock.now());
}
