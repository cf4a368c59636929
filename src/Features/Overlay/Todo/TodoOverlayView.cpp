#include "Features/Overlay/Todo/TodoOverlayView.h"

#include "Features/Overlay/OverlayPanel.h"
#include "Features/Overlay/Shared/RowActions.h"
#include "Features/Overlay/Todo/TodoInputBox.h"
#include "Features/Overlay/Todo/TodoRow.h"
#include "Features/Overlay/Todo/TodoRowList.h"
#include "Features/Overlay/Todo/TodoTabBar.h"
#include "Features/Todo/TodoStore.h"
#include "Platform/Clock.h"
#include "Views/Animation/ScrollAnimator.h"
#include "Views/Controls/AccessibleRoles.h"
#include "Views/Controls/EmptyState.h"
#include "Views/Controls/FlatIconButton.h"
#include "Views/Controls/PageFrame.h"
#include "Views/Controls/PageHeader.h"
#include "Views/Style/ColorScheme.h"
#include "Views/Style/OverlayPalette.h"
#include "Views/Style/ThinScrollBar.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

// A list between the page's side margins.
QHBoxLayout* atPageMargin(QWidget* list) {
    // The list sits between the header's side margins, with no vertical padding.
    auto* row = new QHBoxLayout;
    row->setContentsMargins(PageHeader::sideMargin, 0, PageHeader::sideMargin, 0);
    row->addWidget(list);
    return row;
}

// Lets the glass show through: no frame, no fill and no horizontal bar. The area takes no keyboard
// focus of its own, so Tab passes over it.
void makeTransparentScroll(QScrollArea* scroll) {
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ThinScrollBar::apply(scroll);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
}

} // namespace

TodoOverlayView::TodoOverlayView(const Dependencies& dependencies, std::function<void()> onClose,
                                 QWidget* parent)
    : QWidget(parent), m_onClose(std::move(onClose)), m_panel(dependencies.panel),
      m_scheme(dependencies.scheme), m_clock(dependencies.clock),
      m_model(new TodoPageModel({dependencies.store, dependencies.clock}, this)) {
    // StrongFocus lets Tab and clicks give the page itself the keyboard, which keyPressEvent hands
    // to the model.
    setFocusPolicy(Qt::StrongFocus);
    // The page has the keyboard while the arrows walk the tasks.
    setAccessibleName(QStringLiteral("To-Do"));
    buildUi();

    connect(m_model, &TodoPageModel::itemsChanged, this, &TodoOverlayView::refreshLists);
    // The day labels are worked out from the time of the last change; midnight changes them too.
    connect(m_model, &TodoPageModel::dayChanged, this, &TodoOverlayView::refreshLists);
    connect(m_model, &TodoPageModel::selectedTabChanged, this, &TodoOverlayView::refreshTab);
    connect(m_model, &TodoPageModel::inputFocusedChanged, this, &TodoOverlayView::syncInputFocus);
    // setText is called only when the text differs. Because setText does not emit textEdited, the
    // model's own update never loops back to it.
    connect(m_model, &TodoPageModel::newItemTextChanged, this, [this] {
        if (m_input->text() != m_model->newItemText())
            m_input->setText(m_model->newItemText());
    });
    // Both lists get the id; the hidden one has been emptied by refreshLists.
    connect(m_model, &TodoPageModel::hoverItemIdChanged, this, [this] {
        m_openList->setHoveredId(m_model->hoverItemId());
        m_doneList->setHoveredId(m_model->hoverItemId());
    });
    connect(m_model, &TodoPageModel::scrollToItemRequested, this, &TodoOverlayView::scrollToItem);
    connect(m_model, &TodoPageModel::focusedItemIdChanged, this, &TodoOverlayView::showFocusedItem);
    connect(m_model, &TodoPageModel::editRequested, this, [this](const QUuid& id) {
        if (TodoRow* row = shownList()->row(id))
            row->startEditing();
    });
    // With a row shown for the id, its own tick is pressed; without one, the model toggles the
    // task directly.
    connect(m_model, &TodoPageModel::tickRequested, this, [this](const QUuid& id) {
        if (TodoRow* row = shownList()->row(id))
            row->pressTick();
        else
            m_model->toggleRow(id);
    });
    // onClose may be empty, in which case a close request does nothing here.
    connect(m_model, &TodoPageModel::closeRequested, this, [this] {
        if (m_onClose)
            m_onClose();
    });
    // The keys asked for a task's swipes: a menu of them under its row.
    connect(m_model, &TodoPageModel::actionsRequested, this, [this](const QUuid& id) {
        // No menu opens when the task has no row in the shown list.
        TodoRowList* list = shownList();
        if (const std::optional<QRect> row = list->rowRect(id))
            RowActions::open(list, *row, m_model->rowActions(id));
    });
    connect(&m_scheme, &ColorScheme::changed, this, &TodoOverlayView::applyAppearance);

    // m_primaryText is still invalid here, so this first applyAppearance cannot return early. The
    // page is not visible yet, so refreshTab switches tabs without a fade and fills the chosen
    // list.
    applyAppearance();
    refreshTab();
}

TodoOverlayView::~TodoOverlayView() = default;

void TodoOverlayView::buildUi() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    PageFrame::addDragStrip(layout, this);

    layout->addWidget(buildHeader());

    m_divider = PageFrame::addDivider(layout, this, PageHeader::sideMargin);

    // Index 0 is the to-do content and index 1 the Done content; refreshTab and syncInputFocus
    // rely on this order.
    m_stack = new QStackedWidget(this);
    m_stack->addWidget(buildTodosContent());
    m_stack->addWidget(buildDoneContent());
    layout->addWidget(m_stack, 1);
    // One animation serves every tab switch; fadeInContent rewires its handlers each time.
    m_contentFade = new QVariantAnimation(this);
    m_contentFade->setDuration(tabFadeMs);
    m_contentFade->setEasingCurve(QEasingCurve::OutCubic);
    m_contentFade->setStartValue(0.0);
    m_contentFade->setEndValue(1.0);

    m_hint = new QLabel(this);
    m_hint->setAlignment(Qt::AlignCenter);
    m_hint->setContentsMargins(16, 8, 16, 8);
    QFont hintFont = m_hint->font();
    hintFont.setPixelSize(10);
    m_hint->setFont(hintFont);
    layout->addWidget(m_hint);
}

QWidget* TodoOverlayView::buildHeader() {
    m_header = new PageHeader(QStringLiteral("To-Do"), this);
    connect(m_header, &PageHeader::closeRequested, m_model, &TodoPageModel::close);
    m_tabBar = new TodoTabBar(m_header);
    connect(m_tabBar, &TodoTabBar::tabClicked, this, [this](int index) {
        m_model->selectTab(index == 0 ? TodoPageModel::Tab::Todos : TodoPageModel::Tab::Done);
    });
    m_header->addRow(m_tabBar, 20);
    return m_header;
}

QWidget* TodoOverlayView::buildTodosContent() {
    auto* content = new QWidget(this);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* inputRow = new QHBoxLayout();
    // The field and the tasks under it stand at the page's margin, under the header's edges.
    inputRow->setContentsMargins(PageHeader::sideMargin, 12, PageHeader::sideMargin, 8);
    m_inputBox = new TodoInputBox(content);
    m_input = m_inputBox->field();
    m_input->setPlaceholderText(QStringLiteral("Add a task…"));
    m_input->setAccessibleName(QStringLiteral("New task"));
    QFont inputFont = m_input->font();
    inputFont.setPixelSize(15);
    m_input->setFont(inputFont);
    // The field's focus in and out is watched in eventFilter and reported to the model.
    m_input->installEventFilter(this);
    connect(m_input, &QLineEdit::textEdited, m_model, &TodoPageModel::setNewItemText);
    // Return asks the model to create a task from the text it holds.
    connect(m_input, &QLineEdit::returnPressed, m_model, &TodoPageModel::createNewItem);
    inputRow->addWidget(m_inputBox);
    column->addLayout(inputRow);

    m_openScroll = new QScrollArea(content);
    makeTransparentScroll(m_openScroll);
    m_openList = new TodoRowList(false, m_clock, m_openScroll);
    // Only the open list can be reordered; its moves go to moveOpenRow.
    m_openList->setReorderable(true);
    m_openScroll->setWidget(m_openList);
    m_openList->setAutoFillBackground(false); // setWidget() turned it on; the glass shows through
    connectList(m_openList);
    connect(m_openList, &TodoRowList::rowMoved, m_model, &TodoPageModel::moveOpenRow);
    // A click on empty list space clears the model's input focus, which syncInputFocus then
    // carries out.
    connect(m_openList, &TodoRowList::backgroundClicked, this, [this] { m_model->setInputFocused(false); });
    column->addLayout(atPageMargin(m_openScroll), 1);
    m_openEmpty = new EmptyState(QStringLiteral("checkmark.circle.fill"), QStringLiteral("No tasks yet"),
                                 QStringLiteral("Type a task above and press Return to add it"), content);
    m_openEmpty->hide();
    column->addWidget(m_openEmpty, 1);
    return content;
}

QWidget* TodoOverlayView::buildDoneContent() {
    auto* content = new QWidget(this);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_doneScroll = new QScrollArea(content);
    makeTransparentScroll(m_doneScroll);
    // The vertical bar stays hidden, but the bar is still driven by ScrollAnimator, which
    // scrollToItem uses to glide to a task.
    m_doneScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_doneList = new TodoRowList(true, m_clock, m_doneScroll);
    m_doneScroll->setWidget(m_doneList);
    m_doneScroller = new ScrollAnimator(m_doneScroll->verticalScrollBar(), this);
    m_doneList->setAutoFillBackground(false);
    connectList(m_doneList);
    column->addLayout(atPageMargin(m_doneScroll), 1);
    m_doneEmpty = new EmptyState(QStringLiteral("checkmark.circle.fill"), QStringLiteral("Nothing done yet"),
                                 QStringLiteral("Swipe a task to the right to mark it done"), content);
    m_doneEmpty->hide();
    column->addWidget(m_doneEmpty, 1);
    return content;
}

// Both lists are wired to the same model slots, so a row reports the same way on either tab.
void TodoOverlayView::connectList(TodoRowList* list) {
    connect(list, &TodoRowList::rowToggled, m_model, &TodoPageModel::toggleRow);
    connect(list, &TodoRowList::rowTextEdited, m_model, &TodoPageModel::updateRowText);
    connect(list, &TodoRowList::rowSwipedRight, m_model, &TodoPageModel::swipeRowRight);
    connect(list, &TodoRowList::rowSwipedLeft, m_model, &TodoPageModel::swipeRowLeft);
    connect(list, &TodoRowList::rowTapped, m_model, &TodoPageModel::tapRow);
    connect(list, &TodoRowList::rowHoverChanged, m_model, &TodoPageModel::setHovered);
    // After Return in a row's editor the page takes the keyboard again, for the arrows.
    connect(list, &TodoRowList::rowEditingFinished, this, [this] {
        setFocus(Qt::OtherFocusReason);
        announceFocusedItem();
    });
}

void TodoOverlayView::refreshLists() {
    // Only the tab shown is brought up to date; the other one is when it is chosen (refreshTab).
    const bool todos = m_model->selectedTab() == TodoPageModel::Tab::Todos;
    const TodoStore& store = m_model->store();
    if (todos) {
        // Open tasks keep the store's order and carry no heading.
        QList<TodoRowList::Entry> open;
        for (const TodoItem& item : store.todos())
            open.append({item, std::nullopt, false});
        m_openList->setEntries(open);
        m_openScroll->setVisible(!open.isEmpty());
        m_openEmpty->setVisible(open.isEmpty());
    } else {
        QList<TodoRowList::Entry> done;
        const QList<TodoStore::DoneGroup> groups = store.doneGroupedByDate();
        // Today's tasks go without a heading.
        const QDate today = m_clock.now().toLocalDateTime().date();
        // The third field of each entry is true only for tasks in the first group.
        for (int g = 0; g < groups.size(); ++g) {
            const TodoStore::DoneGroup& group = groups[g];
            for (int i = 0; i < group.items.size(); ++i) {
                TodoRowList::Entry entry{group.items[i], std::nullopt, g == 0};
                // Only a group's first task carries the group's label, and only when that group is
                // not today. For example, with groups for today and for an earlier day of two
                // tasks, only the first of those two gets a heading.
                if (i == 0 && group.day != today)
                    entry.heading = group.label;
                done.append(entry);
            }
        }
        m_doneList->setEntries(done);
        m_doneScroll->setVisible(!done.isEmpty());
        m_doneEmpty->setVisible(done.isEmpty());
    }
    (todos ? m_doneList : m_openList)->setEntries({});

    // The hint line is hidden when the model has no hint text.
    const QString hint = m_model->hintText();
    m_hint->setText(hint);
    m_hint->setVisible(!hint.isEmpty());
}

void TodoOverlayView::refreshTab() {
    const bool todos = m_model->selectedTab() == TodoPageModel::Tab::Todos;
    // Compared before switching, so a refresh that lands on the tab already shown is not faded.
    const bool changed = m_stack->currentIndex() != (todos ? 0 : 1);
    m_stack->setCurrentIndex(todos ? 0 : 1);
    // Only a change the user can see is animated; a page that is built or hidden just shows it.
    m_tabBar->setCurrentIndex(todos ? 0 : 1, isVisible());
    if (changed && isVisible())
        fadeInContent();
    refreshLists();
}

void TodoOverlayView::fadeInContent() {
    QWidget* page = m_stack->currentWidget();
    // A new opacity effect starts at 0 on the shown content. setGraphicsEffect deletes any effect
    // the widget had before.
    auto* effect = new QGraphicsOpacityEffect(page);
    effect->setOpacity(0.0);
    page->setGraphicsEffect(effect);
    // Stopping and disconnecting drop the handlers of an earlier fade, so a previous effect stops
    // being driven.
    m_contentFade->stop();
    m_contentFade->disconnect(this);
    // QPointer guards the handlers against the content being destroyed mid-fade, and the effect
    // check skips content whose effect was since replaced.
    const QPointer<QWidget> target(page);
    connect(m_contentFade, &QVariantAnimation::valueChanged, this, [effect, target](const QVariant& value) {
        if (target && target->graphicsEffect() == effect)
            effect->setOpacity(value.toDouble());
    });
    // The effect draws the page through an image; it goes as soon as the page is fully in.
    const auto finish = [target] {
        if (target)
            target->setGraphicsEffect(nullptr);
    };
    connect(m_contentFade, &QVariantAnimation::finished, this, finish);
    // The other content loses any half-finished effect, so switching back quickly does not leave
    // it dimmed.
    for (int i = 0; i < m_stack->count(); ++i) {
        if (m_stack->widget(i) != page)
            m_stack->widget(i)->setGraphicsEffect(nullptr);
    }
    m_contentFade->start();
}

void TodoOverlayView::syncInputFocus() {
    // The box's look follows the model at once, whichever tab is shown.
    m_inputBox->setFocusedLook(m_model->isInputFocused());
    if (m_model->isInputFocused()) {
        // The field lives in the to-do content, so it takes the keyboard only while that tab is
        // shown.
        if (m_stack->currentIndex() == 0)
            m_input->setFocus(Qt::OtherFocusReason);
    } else if (m_input->hasFocus()) {
        setFocus(Qt::OtherFocusReason);
        announceFocusedItem();
    }
}

TodoRowList* TodoOverlayView::shownList() const {
    return m_model->selectedTab() == TodoPageModel::Tab::Todos ? m_openList : m_doneList;
}

void TodoOverlayView::announceFocusedItem() {
    // The arrows leave the keyboard with the page; a screen reader hears the task they act on, as
    // the focused item of its list. While the input field has the keyboard, it is the field.
    if (m_model->isInputFocused() || !hasFocus())
        return;
    // An id with no row in the shown list announces nothing.
    if (TodoRow* row = shownList()->row(m_model->focusedItemId()))
        AccessibleRoles::announceFocus(row);
}

void TodoOverlayView::scrollToItem(const QUuid& id) {
    // Only the Done list is looked up; an id that has no row there scrolls nothing.
    const std::optional<QRect> row = m_doneList->rowRect(id);
    if (!row)
        return;
    // Aims to put the row's centre in the middle of the viewport: a row centred at y = 500 in a
    // 300-high viewport gives 500 − 150 = 350.
    m_doneScroller->scrollTo(row->center().y() - m_doneScroll->viewport()->height() / 2, doneScrollMs,
                             QEasingCurve::OutCubic);
}

void TodoOverlayView::showFocusedItem() {
    const QUuid id = m_model->focusedItemId();
    // Both lists are given the id, as with hover.
    m_openList->setFocusedId(id);
    m_doneList->setFocusedId(id);
    // The arrows pressed on a tab walk the tasks all the same; the keyboard follows them there.
    if (!id.isNull() && m_tabBar->isAncestorOf(QApplication::focusWidget()))
        setFocus(Qt::OtherFocusReason);
    // The open list keeps the marked task in view, so the user sees what Ctrl+Backspace would
    // delete; the Done list glides to it (scrollToItem).
    if (m_model->selectedTab() == TodoPageModel::Tab::Todos) {
        if (const std::optional<QRect> row = m_openList->rowRect(id)) {
            QScrollBar* bar = m_openScroll->verticalScrollBar();
            const int viewHeight = m_openScroll->viewport()->height();
            // Scrolls as little as needed. A row above the view lines up its top with the view's
            // top, and one below lines up its bottom with the view's bottom. For example, with
            // value 100, height 200 and row bottom 350, the value becomes 350 − 200 + 1 = 151,
            // since QRect::bottom() is inclusive.
            if (row->top() < bar->value())
                bar->setValue(row->top());
            else if (row->bottom() > bar->value() + viewHeight)
                bar->setValue(row->bottom() - viewHeight + 1);
        }
    }
    announceFocusedItem();
}

void TodoOverlayView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous shows come from the window system. Only a show made by the application enables
    // the panel, asks it for the keyboard and tells the model the page appeared.
    if (event->spontaneous())
        return;
    m_panel.enableWindowInteraction();
    m_panel.requestFocus();
    m_model->appear();
}

void TodoOverlayView::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // Tab and Shift+Tab stop at the page for its tasks, between the input field and the tabs, and
    // the arrows walk them from there. A reader hears the page take the keyboard once this
    // returns, and the task the keys act on after that.
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason)
        QMetaObject::invokeMethod(this, &TodoOverlayView::announceFocusedItem, Qt::QueuedConnection);
}

void TodoOverlayView::keyPressEvent(QKeyEvent* event) {
    // Return and Space on a tab are the tab's; only what it leaves reaches the page.
    const bool onTab = m_tabBar->isAncestorOf(QApplication::focusWidget());
    if (onTab &&
        (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Keys the model leaves go to QWidget, which ignores them so that the parent sees them.
    if (m_model->handleKey(event->key(), event->modifiers()))
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

bool TodoOverlayView::eventFilter(QObject* watched, QEvent* event) {
    // Only the input field is watched, and its events are never consumed here, so the field still
    // handles them as usual.
    if (watched == m_input) {
        if (event->type() == QEvent::FocusIn) {
            m_model->setInputFocused(true);
        } else if (event->type() == QEvent::FocusOut) {
            // Another window taking the keyboard leaves the page's own focus as it was.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                m_model->setInputFocused(false);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TodoOverlayView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A palette change re-checks the scheme, but applyAppearance does nothing unless dark or light
    // has changed.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        applyAppearance();
}

void TodoOverlayView::applyAppearance() {
    const bool dark = m_scheme.isDark();
    // Returns early when the scheme is unchanged; an invalid m_primaryText lets the first call
    // through.
    if (dark == m_dark && m_primaryText.isValid())
        return;
    m_dark = dark;
    m_primaryText = OverlayPalette::primaryText(dark);
    m_accent = OverlayPalette::mint(dark);
    m_openList->setColors(m_primaryText, m_accent);
    m_doneList->setColors(m_primaryText, m_accent);
    restyle();
}

void TodoOverlayView::restyle() {
    const QColor secondaryColor = OverlayPalette::secondaryLabel(m_dark);

    m_header->setColors(m_primaryText, m_accent);

    m_tabBar->setColors(m_primaryText, secondaryColor, m_accent, OverlayPalette::mintText(m_dark));
    m_tabBar->setDark(m_dark);

    // The divider is coloured through a style sheet, while the hint and the input field use
    // palettes.
    m_divider->setStyleSheet(
        QStringLiteral("background: %1;").arg(OverlayPalette::css(OverlayPalette::pageDivider(m_dark))));

    m_inputBox->setColors(m_primaryText, secondaryColor, OverlayPalette::focusRing(m_dark));
    m_openEmpty->setDarkScheme(m_dark);
    m_doneEmpty->setDarkScheme(m_dark);

    // The hint's dimmed text colour is set in its palette for the current scheme.
    QPalette hintPalette = m_hint->palette();
    hintPalette.setColor(QPalette::WindowText, OverlayPalette::dimmedText(m_dark, 0.4));
    m_hint->setPalette(hintPalette);
}
