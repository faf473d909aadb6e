#include "RawSpooler.h"

#include <algorithm>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <winspool.h>
#include <vector>
#endif

namespace quivo::win {

namespace {
// The spooler's printer state bits (winspool.h), so that the rules build everywhere.
constexpr std::uint32_t kAttributeWorkOffline = 0x400;
constexpr std::uint32_t kPaused = 0x1;
constexpr std::uint32_t kError = 0x2;
constexpr std::uint32_t kPendingDeletion = 0x4;
constexpr std::uint32_t kPaperJam = 0x8;
constexpr std::uint32_t kPaperOut = 0x10;
constexpr std::uint32_t kOffline = 0x80;
constexpr std::uint32_t kNotAvailable = 0x1000;
constexpr std::uint32_t kUserIntervention = 0x100000;
constexpr std::uint32_t kDoorOpen = 0x400000;

constexpr std::uint32_t kInvalidPrinterName = 1801; // ERROR_INVALID_PRINTER_NAME
constexpr std::uint32_t kAccessDenied = 5;          // ERROR_ACCESS_DENIED

#ifdef _WIN32
static_assert(kAttributeWorkOffline == PRINTER_ATTRIBUTE_WORK_OFFLINE && kPaused == PRINTER_STATUS_PAUSED
              && kError == PRINTER_STATUS_ERROR && kPendingDeletion == PRINTER_STATUS_PENDING_DELETION
              && kPaperJam == PRINTER_STATUS_PAPER_JAM && kPaperOut == PRINTER_STATUS_PAPER_OUT
              && kOffline == PRINTER_STATUS_OFFLINE && kNotAvailable == PRINTER_STATUS_NOT_AVAILABLE
              && kUserIntervention == PRINTER_STATUS_USER_INTERVENTION && kDoorOpen == PRINTER_STATUS_DOOR_OPEN
              && kInvalidPrinterName == ERROR_INVALID_PRINTER_NAME && kAccessDenied == ERROR_ACCESS_DENIED);
#endif
} // namespace

bool validPrinterName(std::wstring_view name)
{
    if (name.empty() || name.size() > 220)
        return false;
    for (wchar_t c : name)
        if (c < 0x20 || c == 0x7f)
            return false;
    return true;
}

std::optional<std::string> refusalFor(std::uint32_t attributes, std::uint32_t status)
{
    if ((attributes & kAttributeWorkOffline) || (status & (kOffline | kNotAvailable)))
        return std::string("is offline: is it switched on and connected?");
    if (status & kPaperOut)
        return std::string("is out of paper");
    if (status & kDoorOpen)
        return std::string("has its cover open");
    if (status & kPaperJam)
        return std::string("has a paper jam");
    if (status & kPaused)
        return std::string("is paused in Windows: resume it in the printer's queue");
    if (status & kPendingDeletion)
        return std::string("is being removed from Windows");
    if (status & (kError | kUserIntervention))
        return std::string("reports an error: check it and try again");
    return std::nullopt;
}

std::string spoolMessage(std::string_view printer, const SpoolResult &result)
{
    const std::string name(printer);
    const std::string code = " (error " + std::to_string(result.error) + ")";
    switch (result.step) {
    case SpoolStep::Done:
        return {};
    case SpoolStep::Name:
        return "\"" + name + "\" is not a printer name Windows can have";
    case SpoolStep::Open:
        if (result.error == kInvalidPrinterName)
            return "Windows has no printer named " + name + ": check the name under Printers in Windows settings";
        if (result.error == kAccessDenied)
            return "Windows did not let Quivo use the printer " + name;
        return "Windows could not open the printer " + name + code;
    case SpoolStep::State:
        return "The printer " + name + " " + refusalFor(0, result.status).value_or("cannot take the receipt now");
    case SpoolStep::BeginJob:
    case SpoolStep::BeginPage:
    case SpoolStep::Write:
    case SpoolStep::Finish:
        break;
    }
    return "Windows could not send the receipt to " + name + code;
}

#ifdef _WIN32
SpoolResult sendRawJob(const std::wstring &printer, const std::wstring &document, const void *data, std::size_t size)
{
    if (!validPrinterName(printer))
        return {SpoolStep::Name};
    std::wstring name = printer;
    HANDLE handle = nullptr;
    if (!OpenPrinterW(name.data(), &handle, nullptr))
        return {SpoolStep::Open, GetLastError()};
    struct Closer {
        HANDLE h;
        ~Closer() { ClosePrinter(h); }
    } closer{handle};

    DWORD needed = 0;
    GetPrinterW(handle, 2, nullptr, 0, &needed);
    if (needed > 0) {
        std::vector<BYTE> buffer(needed);
        if (GetPrinterW(handle, 2, buffer.data(), needed, &needed)) {
            const auto *info = reinterpret_cast<const PRINTER_INFO_2W *>(buffer.data());
            if (refusalFor(info->Attributes, info->Status)) {
                const std::uint32_t status = (info->Attributes & kAttributeWorkOffline) ? (info->Status | kOffline) : info->Status;
                return {SpoolStep::State, 0, status};
            }
        }
    }

    std::wstring docName = document.empty() ? std::wstring(L"Receipt") : document;
    std::wstring dataType = L"RAW";
    DOC_INFO_1W info{docName.data(), nullptr, dataType.data()};
    const DWORD job = StartDocPrinterW(handle, 1, reinterpret_cast<LPBYTE>(&info));
    if (job == 0)
        return {SpoolStep::BeginJob, GetLastError()};
    if (!StartPagePrinter(handle)) {
        const DWORD error = GetLastError();
        EndDocPrinter(handle);
        return {SpoolStep::BeginPage, error};
    }
    const auto *bytes = static_cast<const BYTE *>(data);
    std::size_t sent = 0;
    while (sent < size) {
        const DWORD chunk = DWORD(std::min<std::size_t>(size - sent, 1u << 20));
        DWORD written = 0;
        if (!WritePrinter(handle, const_cast<BYTE *>(bytes + sent), chunk, &written) || written == 0) {
            const DWORD error = GetLastError();
            // Half a receipt (and perhaps the drawer's pulse) must not print later.
            SetJobW(handle, job, 0, nullptr, JOB_CONTROL_DELETE);
            EndPagePrinter(handle);
            EndDocPrinter(handle);
            return {SpoolStep::Write, error};
        }
        sent += written;
    }
    EndPagePrinter(handle);
    if (!EndDocPrinter(handle))
        return {SpoolStep::Finish, GetLastError()};
    return {};
}
#endif

} // namespace quivo::win
