#pragma once
#include "print/EscPos.h"
#include <QString>
#include <optional>

class KeyValueStore;

// The till's printer, kept in its preferences. The system printer prints through the print
// dialog or a named system printer (the receipt's own layout, also as PDF); the other kinds
// take ESC/POS straight from the till, and only they can open a cash drawer wired to the
// printer.
struct PrinterSettings {
    enum class Kind { System, Network, Device, Spooler };

    static constexpr const char *kindKey = "pos/printerKind";        // system|network|device|spooler
    static constexpr const char *networkKey = "pos/networkPrinter";  // "192.168.1.50:9100"
    static constexpr const char *deviceKey = "pos/devicePrinter";    // "/dev/usb/lp0"
    static constexpr const char *spoolerKey = "pos/spoolerPrinter";  // a Windows printer's name
    static constexpr const char *columnsKey = "pos/paperColumns";    // 32, 48 or another width
    static constexpr const char *rupeePageKey = "pos/rupeeCodePage"; // with pos/rupeeByte; none: "Rs."
    static constexpr const char *rupeeByteKey = "pos/rupeeByte";
    static constexpr const char *drawerKey = "pos/cashDrawer";       // bool, off unless set
    static constexpr quint16 kDefaultPort = 9100;

    Kind kind = Kind::System;
    QString networkAddress;
    QString devicePath;
    QString spoolerPrinter;
    int columns = EscPos::Format::kColumns80mm;
    std::optional<EscPos::RupeeGlyph> rupee;
    bool cashDrawer = false;

    // Unknown or unreadable values fall back to the defaults above.
    static PrinterSettings load(const KeyValueStore &prefs);
    void save(KeyValueStore &prefs) const;

    bool direct() const { return kind != Kind::System; }
    // The drawer is wired to the printer: it opens only through a direct one.
    bool opensDrawer() const { return direct() && cashDrawer; }
    EscPos::Format format() const { return EscPos::Format::ofColumns(columns, rupee); }
    // The address, device or name the kind prints to ("" for the system printer).
    QString target() const;
    // What stops these settings from printing; empty when nothing does.
    QString problem() const;

    static QString kindName(Kind kind);
    static std::optional<Kind> kindFromName(const QString &name);
};

// A network printer's "host:port" (a name, an IPv4 address, or an IPv6 one in brackets); the
// port is 9100 when left out.
struct NetworkAddress {
    QString host;
    quint16 port = PrinterSettings::kDefaultPort;
    static std::optional<NetworkAddress> parse(const QString &text);
    QString text() const;
};

// An absolute path with nothing to resolve ("/dev/usb/lp0", "/dev/ttyUSB0"); whether it is a
// device is checked when printing.
bool isDevicePath(const QString &path);
