#pragma once
#include "input/ScanDetector.h"
#include "shell/DialogHost.h"
#include "shell/MessageBar.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QTimer>
#include <QtQml/qqml.h>
#include <memory>
#include <vector>

class InputRouter;
class QKeyEvent;
class QQuickWindow;

// What a page (or a dialog) declares about its input, attached in QML:
//   InputScope.acceptsScans: true
//   InputScope.onScanned: code => model.onScanned(code)
//   InputScope.busy: model.busy                 // keys wait while a sale is sent
//   Shortcut { enabled: InputScope.active; … }  // only while its page or dialog is on top
class InputScope : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Attached to pages, dialogs and shortcuts")
    QML_ATTACHED(InputScope)
    Q_PROPERTY(bool acceptsScans READ acceptsScans WRITE setAcceptsScans NOTIFY acceptsScansChanged)
    Q_PROPERTY(bool busy READ busy WRITE setBusy NOTIFY busyChanged)
    Q_PROPERTY(bool active READ active NOTIFY activeChanged)
public:
    explicit InputScope(QObject *attachee);
    static InputScope *qmlAttachedProperties(QObject *object);

    bool acceptsScans() const { return m_acceptsScans; }
    void setAcceptsScans(bool on);
    bool busy() const { return m_busy; }
    void setBusy(bool on);
    bool active() const { return m_active; }

    // The attachment of `object`, if QML made one.
    static InputScope *of(QObject *object);
    // The item the attachee belongs to (itself, or the nearest item among its parents).
    QQuickItem *item() const;
    void refresh();

signals:
    void scanned(const QString &code);
    void acceptsScansChanged();
    void busyChanged();
    void activeChanged();

private:
    QObject *m_attachee;
    bool m_acceptsScans = false;
    bool m_busy = false;
    bool m_active = false;
};

// One rule for the whole window: keys and scans go to the page on top, or to the dialog on top
// when one is open, and nowhere else.
//
// While the page on top takes scans, printable keys are held back until it is known whether
// they are typing (no next key within the scanner's gap: they are replayed to the focused field,
// in order) or a scan (the burst ends with Enter: they are dropped and the code goes to the
// page's or dialog's handler). So a scan never leaves a character in any field, whichever one
// had the focus. A page that is busy gets no keys at all.
class InputRouter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Reached through App")
    Q_PROPERTY(QQuickItem *page READ page WRITE setPage NOTIFY topChanged)
    Q_PROPERTY(QObject *dialog READ dialog WRITE setDialog NOTIFY topChanged)
public:
    explicit InputRouter(QObject *parent = nullptr);
    ~InputRouter() override;

    // The window whose keys are routed; null stops.
    void watch(QQuickWindow *window);
    void setDialogs(DialogHost *dialogs);
    void setMessages(MessageBar *messages) { m_messages = messages; }
    void setSettings(ScanSettings settings);
    ScanSettings settings() const { return m_burst.settings(); }

    QQuickItem *page() const;
    void setPage(QQuickItem *page);
    QObject *dialog() const { return m_dialog; }
    void setDialog(QObject *dialog);

    // Whether `item` belongs to what is on top: the top dialog's content when a dialog holds
    // the keys, else the top page's.
    bool isActive(const QQuickItem *item) const;
    // The popup (its visual item) that holds the keys, if any.
    QQuickItem *topPopupItem() const;
    bool dialogOnTop() const;

    // The router of the window `item` is shown in (for attached scopes).
    static InputRouter *forWindow(const QQuickWindow *window);

    static inline const QString kScanIgnored = QStringLiteral("Scan ignored: close the dialog first");
    static inline const QString kScanWhileBusy = QStringLiteral("Scan ignored: please wait");

signals:
    void topChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool handleKey(QKeyEvent *event);
    void hold(QKeyEvent *event);
    void flush();
    void drop();
    void takeBackSpill(const QString &code);
    void deliverScan(const QString &code);
    InputScope *pageScope() const;
    InputScope *dialogScope() const;
    bool armed() const;
    void notice(const QString &text);

    ScanBurst m_burst;
    QElapsedTimer m_clock;
    QTimer m_flushTimer;
    qint64 m_lastHeldMs = 0;
    qint64 m_lastKeyMs = 0;
    // Characters of a burst that reached a field before the burst was known to be a scan.
    struct Spill {
        QPointer<QQuickItem> field;
        int before = 0; // the field's text length before them
    };
    Spill m_spill;
    std::vector<std::unique_ptr<QKeyEvent>> m_held;
    int m_swallowRelease = 0; // the key whose press completed a scan or was refused
    bool m_replaying = false;
    QPointer<QQuickWindow> m_window;
    QPointer<QQuickItem> m_page;
    QPointer<QObject> m_dialog;
    QPointer<DialogHost> m_dialogs;
    QPointer<MessageBar> m_messages;
};
