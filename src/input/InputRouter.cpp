#include "input/InputRouter.h"
#include "shell/DialogHost.h"
#include "shell/MessageBar.h"

#include <QCoreApplication>
#include <QHash>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <utility>

namespace {
QHash<const QQuickWindow *, InputRouter *> &routers()
{
    static QHash<const QQuickWindow *, InputRouter *> map;
    return map;
}

bool isPrintable(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (!c.isPrint())
            return false;
    return true;
}

bool isModifierOnly(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_CapsLock:
        return true;
    default:
        return false;
    }
}

bool isEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// A key a scanner could type as part of a code. Auto-repeat is no sign against it: a scanner
// sends a code's repeated digits ("8900000…") so fast that the window system reports them as
// a held-down key.
bool isCodeKey(const QKeyEvent *event)
{
    const auto shortcutMods = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    return !(event->modifiers() & shortcutMods) && isPrintable(event->text());
}

// The popup a visual item belongs to: popups keep their content under an item whose QObject
// parent is the popup itself.
QQuickItem *popupItemOf(QQuickItem *item)
{
    for (QQuickItem *i = item; i; i = i->parentItem())
        if (i->parent() && i->parent()->inherits("QQuickPopup"))
            return i;
    return nullptr;
}

bool contains(const QQuickItem *ancestor, const QQuickItem *item)
{
    return ancestor && item && (ancestor == item || ancestor->isAncestorOf(item));
}
} // namespace

// --- InputScope ---

InputScope::InputScope(QObject *attachee) : QObject(attachee), m_attachee(attachee)
{
    // Attached while QML is still building the object: its item and window come later.
    QMetaObject::invokeMethod(this, [this] {
        QQuickItem *i = item();
        if (!i)
            return;
        const auto follow = [this](QQuickWindow *window) {
            if (InputRouter *router = InputRouter::forWindow(window))
                connect(router, &InputRouter::topChanged, this, &InputScope::refresh, Qt::UniqueConnection);
            refresh();
        };
        connect(i, &QQuickItem::windowChanged, this, follow);
        follow(i->window());
    }, Qt::QueuedConnection);
}

InputScope *InputScope::qmlAttachedProperties(QObject *object)
{
    return new InputScope(object);
}

InputScope *InputScope::of(QObject *object)
{
    return object ? qobject_cast<InputScope *>(qmlAttachedPropertiesObject<InputScope>(object, false)) : nullptr;
}

QQuickItem *InputScope::item() const
{
    for (QObject *o = m_attachee; o; o = o->parent()) {
        if (auto *i = qobject_cast<QQuickItem *>(o))
            return i;
        // A popup's own content, not the item that declares the popup.
        if (o->inherits("QQuickPopup"))
            return o->property("contentItem").value<QQuickItem *>();
    }
    return nullptr;
}

void InputScope::setAcceptsScans(bool on)
{
    if (m_acceptsScans == on)
        return;
    m_acceptsScans = on;
    emit acceptsScansChanged();
}

void InputScope::setBusy(bool on)
{
    if (m_busy == on)
        return;
    m_busy = on;
    emit busyChanged();
}

void InputScope::refresh()
{
    QQuickItem *i = item();
    const InputRouter *router = i ? InputRouter::forWindow(i->window()) : nullptr;
    const bool active = router && router->isActive(i);
    if (active == m_active)
        return;
    m_active = active;
    emit activeChanged();
}

// --- InputRouter ---

InputRouter::InputRouter(QObject *parent) : QObject(parent)
{
    m_clock.start();
    m_flushTimer.setSingleShot(true);
    connect(&m_flushTimer, &QTimer::timeout, this, &InputRouter::flush);
}

InputRouter::~InputRouter()
{
    watch(nullptr);
}

void InputRouter::watch(QQuickWindow *window)
{
    if (m_window == window)
        return;
    drop();
    if (m_window) {
        m_window->removeEventFilter(this);
        disconnect(m_window, nullptr, this, nullptr);
        routers().remove(m_window);
    }
    m_window = window;
    if (!window)
        return;
    routers().insert(window, this);
    window->installEventFilter(this);
    connect(window, &QQuickWindow::activeFocusItemChanged, this, &InputRouter::topChanged);
    connect(window, &QObject::destroyed, this, [this, window] { routers().remove(window); });
    emit topChanged();
}

InputRouter *InputRouter::forWindow(const QQuickWindow *window)
{
    return window ? routers().value(window) : nullptr;
}

void InputRouter::setDialogs(DialogHost *dialogs)
{
    if (m_dialogs)
        disconnect(m_dialogs, nullptr, this, nullptr);
    m_dialogs = dialogs;
    if (dialogs)
        connect(dialogs, &DialogHost::changed, this, &InputRouter::topChanged);
}

void InputRouter::setSettings(ScanSettings settings)
{
    flush();
    m_burst.setSettings(settings);
}

QQuickItem *InputRouter::page() const
{
    return m_page;
}

void InputRouter::setPage(QQuickItem *page)
{
    if (m_page == page)
        return;
    // Keys typed for the old page stay with it, before anything reaches the new one.
    flush();
    m_page = page;
    emit topChanged();
}

void InputRouter::setDialog(QObject *dialog)
{
    if (m_dialog == dialog)
        return;
    flush();
    m_dialog = dialog;
    emit topChanged();
}

QQuickItem *InputRouter::topPopupItem() const
{
    return m_window ? popupItemOf(m_window->activeFocusItem()) : nullptr;
}

bool InputRouter::dialogOnTop() const
{
    // A dialog that a flow asked for counts from the moment it is asked for, before it has
    // taken the focus: a scan right after F4 must not reach the cart behind the checkout.
    return topPopupItem() || (m_dialogs && m_dialogs->active());
}

bool InputRouter::isActive(const QQuickItem *item) const
{
    if (!item)
        return false;
    if (QQuickItem *popup = popupItemOf(const_cast<QQuickItem *>(item)))
        return popup == topPopupItem();
    return contains(m_page, item) && !dialogOnTop();
}

InputScope *InputRouter::pageScope() const
{
    return InputScope::of(m_page);
}

InputScope *InputRouter::dialogScope() const
{
    if (QQuickItem *popup = topPopupItem())
        if (InputScope *scope = InputScope::of(popup->parent()))
            return scope;
    return InputScope::of(m_dialog);
}

bool InputRouter::armed() const
{
    const InputScope *page = pageScope();
    const InputScope *dialog = dialogScope();
    return (page && page->acceptsScans()) || (dialog && dialog->acceptsScans());
}

void InputRouter::notice(const QString &text)
{
    if (m_messages)
        m_messages->show(text, MessageBar::Kind::Info, 1000, true);
}

bool InputRouter::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window || m_replaying)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return handleKey(static_cast<QKeyEvent *>(event));
    case QEvent::MouseButtonPress:
    case QEvent::FocusOut:
        // Keys typed before a click belong where they were typed.
        flush();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

bool InputRouter::handleKey(QKeyEvent *event)
{
    const bool press = event->type() == QEvent::KeyPress;
    const int key = event->key();
    const InputScope *page = pageScope();
    const bool busy = page && page->busy() && !dialogOnTop();

    if (!press) {
        if (m_swallowRelease == key) {
            m_swallowRelease = 0;
            return true;
        }
        if (busy)
            return !isModifierOnly(key);
        if (!m_held.empty() && isCodeKey(event)) {
            hold(event);
            return true;
        }
        return false;
    }

    if (!armed() && !busy) {
        flush();
        return false;
    }
    // When the keys were typed, not when a busy till got round to them: a stall must not split
    // a scanner's burst (the window system stamps its events; ours have none).
    const qint64 now = event->timestamp() ? qint64(event->timestamp()) : m_clock.elapsed();
    if (isModifierOnly(key))
        return busy; // scanners press Shift for capitals
    if (isEnter(key)) {
        const std::optional<QString> code = m_burst.enter(now);
        if (code) {
            drop();
            takeBackSpill(*code);
            m_swallowRelease = key;
            if (busy)
                notice(kScanWhileBusy);
            else
                deliverScan(*code);
            return true;
        }
        if (busy) {
            drop();
            m_swallowRelease = key;
            return true;
        }
        flush();
        m_spill = {};
        return false;
    }
    if (isCodeKey(event)) {
        if (m_burst.pending().isEmpty() || now - m_lastKeyMs > m_burst.settings().maxGapMs)
            m_spill = {}; // a new burst: what reached a field before was typing
        // Held keys that waited longer than a scanner would are typing: out they go first.
        if (!m_held.empty() && now - m_lastHeldMs > m_burst.settings().maxGapMs)
            flush();
        m_burst.key(event->text(), now);
        m_lastKeyMs = now;
        if (busy)
            return true;
        hold(event);
        m_lastHeldMs = now;
        m_flushTimer.start(m_burst.settings().maxGapMs + 5);
        return true;
    }
    // Arrows, Tab, Backspace, shortcuts: never part of a code.
    m_burst.reset();
    m_spill = {};
    if (busy) {
        drop();
        return true;
    }
    flush();
    return false;
}

void InputRouter::hold(QKeyEvent *event)
{
    m_held.emplace_back(static_cast<QKeyEvent *>(event->clone()));
}

void InputRouter::flush()
{
    m_flushTimer.stop();
    if (m_held.empty())
        return;
    std::vector<std::unique_ptr<QKeyEvent>> held;
    held.swap(m_held);
    if (!m_window)
        return;
    const QPointer<QQuickWindow> window = m_window;
    // A burst that may still turn out a scan (the machine stalled in the middle of it): note
    // what the field held before, to take the code's characters back out if it does.
    QQuickItem *field = window->activeFocusItem();
    if (!m_burst.pending().isEmpty() && !m_spill.field && field && field->property("text").isValid())
        m_spill = {field, int(field->property("text").toString().size())};
    m_replaying = true;
    for (const auto &e : held) {
        if (!window)
            break;
        QCoreApplication::sendEvent(window, e.get());
    }
    m_replaying = false;
}

void InputRouter::takeBackSpill(const QString &code)
{
    const Spill spill = std::exchange(m_spill, {});
    if (!spill.field || !m_window || m_window->activeFocusItem() != spill.field)
        return;
    const int typed = int(spill.field->property("text").toString().size()) - spill.before;
    if (typed <= 0 || typed > code.size())
        return;
    // As keys, so the field reports the edit to its screen as any typing would.
    m_replaying = true;
    for (int i = 0; i < typed && m_window; ++i) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
        QCoreApplication::sendEvent(m_window, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Backspace, Qt::NoModifier);
        QCoreApplication::sendEvent(m_window, &release);
    }
    m_replaying = false;
}

void InputRouter::drop()
{
    m_flushTimer.stop();
    m_held.clear();
    m_burst.reset();
}

void InputRouter::deliverScan(const QString &code)
{
    if (dialogOnTop()) {
        if (InputScope *dialog = dialogScope(); dialog && dialog->acceptsScans())
            emit dialog->scanned(code);
        else
            notice(kScanIgnored);
        return;
    }
    if (InputScope *page = pageScope(); page && page->acceptsScans())
        emit page->scanned(code);
}
